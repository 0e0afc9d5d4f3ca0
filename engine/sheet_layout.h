#pragma once
// Lays labelled boxes out in rows on pages of a fixed width, starting a new page before one would grow
// past the tallest page allowed. Used by the sprite sheet, which no longer fits on one surface.
#include <string>
#include <vector>

namespace eng {

struct SheetBox {
    int w = 0, h = 0;
};
struct SheetPlace {
    int page = 0, x = 0, y = 0;
};
struct SheetLayout {
    int page_w = 0;
    std::vector<int> page_h;         // one height per page, each at most the limit (unless one box is taller)
    std::vector<SheetPlace> places;  // one per box, in the boxes' order
};

// Rows run left to right with `pad` pixels around and between boxes. A box wider than the page widens
// every page to hold it; a box taller than max_page_h gets a page of its own that is as tall as it needs.
SheetLayout layout_sheet(const std::vector<SheetBox>& boxes, int page_w, int max_page_h, int pad);

// The file of page `page` (0-based) of a sheet saved as `path`: the first page is `path` itself, the
// next ones put "-2", "-3"... before the extension ("sheet.png", "sheet-2.png").
std::string sheet_page_path(const std::string& path, int page);

}  // namespace eng
