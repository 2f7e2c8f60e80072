// Text helpers of the console: the width a text takes in a terminal (wide
// East Asian characters take two columns), padding and wrapping by that
// width.
#pragma once

#include <string>
#include <vector>

namespace app {

// The console is drawn for a terminal this many columns wide.
constexpr int kConsoleColumns = 40;

// Columns the UTF-8 text takes in a terminal.
int displayWidth(const std::string& text);
// The text cut into lines of at most `columns` columns, at spaces where it
// has them, else between characters; never an empty list.
std::vector<std::string> wrapToColumns(const std::string& text, int columns);
// Line breaks become spaces.
std::string oneLine(std::string text);
// The non-empty parts joined by the separator.
std::string joinTexts(const std::vector<std::string>& parts, const std::string& separator);

}  // namespace app
