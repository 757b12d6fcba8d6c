// level-author: compiles resources/levels/levelNN.txt into resources/Json/save.json.
#include <string>
#include <vector>

#include "tools/level-author/LevelAuthor.h"

// The program's own name is dropped, and the tool's return value becomes the exit status.
int main(int argc, char** argv) {
    return levelauthor::LevelAuthor::Main(std::vector<std::string>(argv + 1, argv + argc));
}
