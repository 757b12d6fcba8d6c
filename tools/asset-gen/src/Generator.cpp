/*
 * Passes one sprite set through seven art builders in turn, then writes it out. Nothing reaches
 * the disk until every builder has finished.
 */
#include "Generator.h"

#include "EffectArt.h"
#include "IconArt.h"
#include "PieceArt.h"
#include "StrikerArt.h"
#include "TileArt.h"
#include "TrailArt.h"
#include "UiArt.h"

namespace assetgen {

SpriteSet BuildAll() {
    SpriteSet set;
    AddTileArt(set);
    AddStrikerArt(set);
    AddTrailArt(set);
    AddPieceArt(set);
    AddUiArt(set);
    AddIconArt(set);
    AddEffectArt(set);
    return set;
}

bool Generate(const std::string& outDir, std::string& error) {
    return BuildAll().WriteTo(outDir, error);
}

}  // namespace assetgen
