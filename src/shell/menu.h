// The main menu on a menu bar: the pads and pull-downs of menuTable(), each
// command line bound to its command, the pads disabled while the menu lock
// is set (all but 系统帮助).
#pragma once

class QMenuBar;

namespace qv::shell {

// Clears the bar and defines the eleven pads and their pull-downs afresh;
// the bar then follows the menu lock and keeps every pad in sight at its
// width (a narrow bar shows the pads' texts smaller).
void installMenu(QMenuBar& bar);

// Enables or disables the lockable pads of a bar built by installMenu.
void applyLock(QMenuBar& bar, bool locked);

// Registers the main menu's installer with the main window, the lock
// listener, the message windows and excelxxerr. Idempotent.
void registerMenu();

}  // namespace qv::shell
