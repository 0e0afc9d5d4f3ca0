#include "engine/sheet_layout.h"

#include <algorithm>

namespace eng {

SheetLayout layout_sheet(const std::vector<SheetBox>& boxes, int page_w, int max_page_h, int pad) {
    SheetLayout out;
    out.page_w = page_w;
    for (const auto& b : boxes) out.page_w = std::max(out.page_w, b.w + 2 * pad);
    out.places.reserve(boxes.size());
    int page = 0, x = pad, y = pad, row_h = 0;
    auto close_page = [&] { out.page_h.push_back(y + row_h + pad); };
    for (const auto& b : boxes) {
        if (x > pad && x + b.w + pad > out.page_w) {  // the row is full
            x = pad;
            y += row_h + pad;
            row_h = 0;
        }
        if (y > pad && y + std::max(row_h, b.h) + pad > max_page_h) {  // the page is full
            if (x > pad) {
                // this box would make the current row too tall: the row so far stays, the box starts the next page
                close_page();
            } else {
                y -= pad;  // undo the row break's gap: the last row ended the page
                close_page();
            }
            ++page;
            x = pad;
            y = pad;
            row_h = 0;
        }
        out.places.push_back({page, x, y});
        x += b.w + pad;
        row_h = std::max(row_h, b.h);
    }
    if (!boxes.empty()) close_page();
    return out;
}

std::string sheet_page_path(const std::string& path, int page) {
    if (page == 0) return path;
    const size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1) dot = path.size();
    return path.substr(0, dot) + "-" + std::to_string(page + 1) + path.substr(dot);
}

}  // namespace eng
