// Reading back the PDF files the report writer wrote, with pdftotext and
// pdfinfo (poppler-utils).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qv::test {

// What a shell command writes to its standard output.
std::string commandOutput(const std::string& command);

// The text of a PDF (pages `first`..`last`, 0: all): laid out as on the page
// (columns kept apart by blanks), or in the order drawn, where a blank between
// two words reads as one blank even when it is narrower than a character.
enum class PdfText { Layout, Drawn };
std::string pdfText(const std::filesystem::path& pdf, int first = 0, int last = 0, PdfText mode = PdfText::Layout);

int pdfPages(const std::filesystem::path& pdf);

// The words of a PDF as pdftotext -bbox places them (points, from the top
// left of their page), with the width of their page.
struct PdfWord {
    std::string text;
    int page = 0;  // from 1
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    double pageWidth = 0;
};
std::vector<PdfWord> pdfWords(const std::filesystem::path& pdf);

}  // namespace qv::test
