// A sheet of cells printed by the report writer, as a spreadsheet lays it
// out: columns and rows of given sizes, merged ranges, borders and fonts.
// A row grows to the texts of its cells, wrapped to their width (a figure,
// and a word too long for its cell, is shrunk to it instead; a word that
// would shrink too far is broken). A sheet that would shrink too far to fit
// the page prints its figure columns in parts, each on a sheet of its own
// beside the row columns (the leading columns the grid names, else those
// that hold no figure), as the forms do; a label over the border of two parts is drawn in both. Parts
// stand centred on the page. Rows go on over as many pages as they need,
// broken as the forms break theirs, with the heading rows on top of each.
#pragma once

#include "report/layoutfile.h"
#include "report/report.h"

#include <string>
#include <vector>

namespace qv::report {

enum class VAlign { Top, Center, Bottom };

struct GridCell {
    int row = 0, col = 0;          // from 0
    int rowSpan = 1, colSpan = 1;  // a merged range from here
    std::string text;              // "\n" breaks lines
    bool figure = false;           // a number: one line, never broken
    Align align = Align::Left;
    VAlign valign = VAlign::Bottom;
    bool bold = false;
    double points = 10;
    bool left = false, right = false, top = false, bottom = false;  // borders
};

struct Grid {
    std::string title;                 // names the job and its print-out
    std::vector<double> columnWidths;  // points; 0: hidden
    std::vector<double> rowHeights;    // points, the least height; 0: hidden
    std::vector<GridCell> cells;       // a place inside another's range is not drawn
    int headingRows = 0;               // the leading rows, repeated on every page
    // The leading columns printed beside each part of a wide sheet; -1:
    // those before the first column that holds a figure.
    int rowColumns = -1;
};

// Prints a grid as runReport() prints a layout. Returns the pages sent.
int printGrid(const Grid& grid, const Output& out);
// What reads badly on its pages, as layoutFaults() tells it of a layout.
std::vector<std::string> gridFaults(const Grid& grid, double minPoints = kLeastPoints);

}  // namespace qv::report
