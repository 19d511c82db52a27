// The shell's pieces used by other windows: the pick-list builder, the floppy
// wait, the calculator, the printer setup, the shell settings of local/sysset.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::engine {
class Record;
class Table;
}  // namespace qv::engine

class QWidget;

namespace qv::shell {

class CodeCombo;

// Writes the pick list local/combtemp in the layout `layoutName`, in one
// atomic write: the rows of `from` that `keep` accepts (every row when none;
// rows marked deleted too, until a pack), in the order of the field `code`
// (stable), each written by `fill`.
void writePickList(engine::Table& from, std::string_view layoutName, int code,
                   const std::function<bool(const engine::Record&)>& keep,
                   const std::function<void(engine::Record& to, const engine::Record& row)>& fill);

// A pick-list combo the user enters: false, and the combo emptied, when the
// pick list holds no row; else the exit button (when given) is disabled, the
// combo starts on the xxflag1 field `presetField` (when given) and reads its
// rows again (its list then drops open).
bool enterPickList(CodeCombo* combo, std::string_view presetField, QWidget* exitButton = nullptr);

// The pick-list builder combtemp: rewrites local/combtemp with xxdm, xxmc,
// provcode of the schools of `codeTable` for the level and jurisdiction of
// flag1, in code order. At a level other than '1', '2', '3' it is left alone.
// Also registered as the program "combtemp" (argument: the table's path).
void buildPickList(const std::filesystem::path& codeTable);

// The floppy wait waitdisk: true when a medium is in the drive, false when the
// user cancels with F11. The drive stands for the first mounted removable
// medium. Registered as the program "waitdisk". Without windows (a run by
// name) a drive without a medium is an error.
bool waitDisk(std::string_view drive = "A");

// The removable medium standing for drive A: (none when none is mounted);
// tests replace the probe.
std::optional<std::filesystem::path> removableMedium();
using MediumProbe = std::function<std::optional<std::filesystem::path>()>;
MediumProbe setMediumProbe(MediumProbe probe);

// Starts the first calculator found on PATH (gnome-calculator, kcalc,
// galculator, xcalc), without a shell; says so when there is none.
void startCalculator();
// The launch behind it: true when a calculator was started. Tests replace it
// (an empty one restores the search on PATH).
using CalculatorLauncher = std::function<bool()>;
CalculatorLauncher setCalculatorLauncher(CalculatorLauncher launcher);

// Opens a file, folder or address (file://, http://, mailto:) with the
// system's program; false when the system has none for it. Where the
// desktop's opener finds no program only after it started, the user is told
// then (notOpened). Tests replace the opener (an empty one restores it).
bool openUrl(const std::string& url);
using UrlOpener = std::function<bool(const std::string& url)>;
UrlOpener setUrlOpener(UrlOpener opener);
// Says that a file, folder or address could not be opened, and where the
// file or folder is.
void notOpened(const std::string& url);

// The printer setup of the printer window commdlog: the platform's
// printer-setup dialog; the printer chosen there becomes the printer of every
// later print and is kept in sysset.printer for the runs to come. False
// (nothing kept) when the dialog is cancelled.
bool setUpPrinter();
// The dialog behind it (report::printerSetup unless replaced; tests replace
// it): true when a printer was chosen, which is then report::printerChoice().
using PrinterDialog = std::function<bool()>;
PrinterDialog setPrinterDialog(PrinterDialog dialog);
// Hands the printer kept in sysset.printer to the report writer (start-up);
// none kept means the system's default printer. Print-outs to PDF are told
// by tellPrintOuts from then on.
void applyPrinterSetting();
// The message after a run of prints to PDF: the files and their folder.
void tellPrintOuts(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& files);

// The shell settings kept in local/sysset: the statistics portal, the report
// mail's recipient, the printer chosen in the printer setup.
std::string setting(std::string_view field);
void setSetting(std::string_view field, std::string_view value);

}  // namespace qv::shell
