#pragma once
// The level sources as the level tools find them: resources/levels/levelNN.txt, one file per
// level, numbered by its name; and the shares of winning shots as the tools print them.
#include <string>
#include <vector>

namespace leveltools {

/// The level number of a file name "levelNN.txt" (digits only, at most six); 0 for any other name.
int LevelSourceNumber(const std::string& fileName);
/// "level07.txt" for level 7.
std::string LevelSourceFileName(int level);
/// The numbers of the level sources in `folder`, in order; none when it cannot be read.
std::vector<int> LevelSourceNumbers(const std::string& folder);
/// The "name:" line of a level's source in `folder`, trimmed; "" when there is none.
std::string LevelSourceName(const std::string& folder, int level);

/// A share from 0 to 1 as a percentage with two significant digits down to a thousandth of a
/// percent ("34%", "4.2%", "0.031%"): the hard end of a level's curve matters.
std::string SharePercent(double share);

}  // namespace leveltools
