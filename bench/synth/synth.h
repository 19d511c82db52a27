// A synthetic national data set for benchmarks and tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qv::synth {

struct Options {
    int schools = 3000;          // schools in gjj11 (five-digit codes)
    int majorRows = 1000;        // rows per school in the per-major tables
    unsigned seed = 1;
    std::vector<std::string> tables;  // base tables to fill; empty = every base table
    // The faulty variant: every school of kind '1' (codes 10001.. in order),
    // every table filled by every school, random cells of which only the
    // school totals add up, so that the checks find plenty.
    bool faulty = false;
};

// Writes gjj11 and the base tables into the current install root (engine::root(), the
// tables' folders from their model layouts, via model::createTable), the school header
// fields from gjj11, fixed-row tables with their catalogue rows, per-major tables with
// majorRows rows per school that fills them (at least their summary rows).
//
// The consistent figures (the default) are those of a clean year: schools of the four
// kinds (codes beginning with their kind digit) in the provinces, school types, natures
// and sponsors that fit their kind; each table filled by the schools of the kinds that
// fill it (the graduate tables by the institutes and by the universities and colleges
// with graduate students); majors under the categories that take them, with codes of
// the catalogues (graduate professional degrees in the disciplines 41 to 59, added to the
// install's graduate catalogue while the shipped one lacks them, college
// junior-college majors of 212 mapped onto undergraduate codes); every total and
// subtotal row the sum of its parts, women within their totals, within a row the
// totals the sums of their parts (students in school the sum of the years, none
// beyond the years of study), the parts within their totals; the tables that repeat
// each other's figures (staff and teachers, students by level, age, source and
// change, land and buildings against the private colleges' ownership) agree, and the
// network schools are the pilot list ycjy. A full check run over it finds only what a
// clean year gives: the adult colleges' fixed assets without regular students to
// weigh them against. Throws on failure.
void makeNational(const Options& options);

// Marks the install as the national office's (flag1: level '1', district '00'),
// as a national check or summary run over the set wants it.
void markNational();

// Makes a temporary install root "quenvar-bench-<name>-XXXXXX" with its tree,
// switches to it and removes it when the program ends. Aborts when the folder
// cannot be made.
std::filesystem::path temporaryRoot(const std::string& name);

}  // namespace qv::synth
