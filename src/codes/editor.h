// The two-step code editors: a chooser (pick a code or type a new one) and a
// buffered editor of that code's rows. One implementation; the institution,
// department and sponsor editors differ by their particulars (EditorSpec).
#pragma once

#include "codes/codetables.h"
#include "shell/frame.h"
#include "shell/qtext.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QString;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qv::shell {
class CodeCombo;
class MaskedEdit;
}  // namespace qv::shell

namespace qv::codes {

// What an editor button does.
enum class Action { Calculator, Browse, Next, Check, Print, Save, SaveReplace, Cancel, Exit, Merge };

// When an editor button can be pressed.
enum class Enabled {
    Always,
    OnceSaved,  // only once the school was saved (savecod1)
    Never,      // shown, never enabled
};

struct ButtonSpec {
    // Stored form: "下一所\<N|F4"; without text ("" or "|F2"): the calculator
    // picture, pressed by its function key where one is given.
    std::string caption;
    std::string tooltip;
    Action action;
    Enabled enabled = Enabled::Always;
    std::string shownAfter = {};  // shown after the hot-key letter: "|F10"
};

// How the chooser got the code it hands over.
enum class CodeSource { Picked, Typed };

struct GridColumn {
    std::string field;
    std::string header;
    std::string mask = {};  // "999999"; empty: free text within the field's width
    int width = 0;          // places of digits, blanks and signs (telephones 20)
};

class CodeEditor;

// What an editor keeps; it decides what the pair does beyond its particulars.
enum class EditorKind {
    // The institution codes (gjj11): the lists and boxes beside the grid and
    // their validation, the chooser's code box open from the start, savecod1
    // governing the buttons that need a saved school, the names with the
    // deletion mark purged at the hand-over too, 保存置换 requiring the
    // contact fields, the organisation-code box.
    School,
    // The national pair of the institution codes: as School, without the
    // organisation-code box and with a 保存置换 that does not require the
    // contact fields.
    NationalSchool,
    // Department and sponsor codes: a name with the deletion mark is stored
    // (and removed on leaving); after a new row's first save the grid lists
    // every row.
    Unit,
    // The names of a catalogue's new majors: a marked name is stored and
    // never purged; a code no row holds gets no new row, the editor lists
    // the rows it offers instead.
    NewMajor,
};

struct EditorSpec {
    std::string chooser, editor;  // window names
    // Where the chain goes on (empty: the pair itself): the editor a typed
    // code opens, the editor reopened after a save, a check or a discard,
    // and the chooser of 下一所 and of a deletion.
    std::string typedEditor, reopenEditor, nextChooser;
    std::string chooserTitle, editorTitle;
    std::string table;            // the code table, by its layout name
    std::string codeField, nameField;
    std::string mask;             // the code's input mask
    std::string builder;          // pick-list builder program
    std::string pickCode, pickName;  // the pick list's fields (empty: codeField, nameField)
    int minCode = 0;              // the shortest code handed over (0: the mask's width)
    EditorKind kind = EditorKind::Unit;
    // The rows the editor offers (empty: every row); a code that none of
    // them holds gets a new row, or where the kind adds none the editor
    // lists them all.
    std::function<bool(const engine::Record&)> inView;
    std::vector<GridColumn> chooserColumns;  // the chooser's grid (empty: columns)
    // The institution chooser's type and nature lists over the empty row:
    // empty, the editor's lists greyed; else these items, read-only.
    std::vector<std::string> chooserTypes, chooserNatures;
    Qt::WindowStates chooserState = {};  // Qt::WindowMaximized: the chooser fills the screen
    std::function<void()> onEditorOpen;
    std::string pickLabel, typeLabel, codeLabel;
    std::string addCaption, addTooltip;  // the chooser's add button; empty: none
    std::string enterTooltip = "从组合框中选择学校后，点击此按钮";
    std::string presetField;      // xxflag1 field the combo starts on ("combxxdm"); empty: none
    // Chooser messages: combo empty, combo short, typed empty, typed short.
    std::string pickEmpty, pickShort, typedEmpty, typedShort;
    std::string badKind;          // first digit refused (institution codes only)
    std::vector<GridColumn> columns;
    std::vector<ButtonSpec> buttons;
    std::string codeControl;      // xxflag1 field the editor reads its code from
    std::string browseTitle;
    // Writes the hand-over of an accepted code.
    std::function<void(const std::string& code, CodeSource from)> handOver;
    // Leaving through 退出 of the editor / the chooser.
    std::function<void()> onEditorExit, onChooserExit;
    // The validation of the current row of the editors without the
    // institution parts.
    std::function<Validation(const std::string& code, const FieldGetter& row)> validate;

    // What the kind decides.
    // The lists and boxes beside the grid, and their validation.
    bool institution() const { return kind == EditorKind::School || kind == EditorKind::NationalSchool; }
    bool organisationBox() const { return kind == EditorKind::School; }  // the jgdm box
    // What 保存置换 requires of the contact fields.
    Contacts replaceContacts() const { return kind == EditorKind::School ? Contacts::Required : Contacts::NotRequired; }
    bool typeBoxOpen() const { return institution(); }       // the chooser's code box, from the start
    bool purgesOnHandOver() const { return institution(); }  // marked names go at the hand-over too
    bool usesSavedFlag() const { return institution(); }     // savecod1 governs Enabled::OnceSaved
    bool purgesMarked() const { return kind != EditorKind::NewMajor; }  // on leaving
    bool storesMarked() const { return kind == EditorKind::Unit || kind == EditorKind::NewMajor; }
    bool addsMissing() const { return kind != EditorKind::NewMajor; }   // a code no row holds gets one
    bool listsAllAfterNew() const { return kind == EditorKind::Unit; }  // after a new row's first save
};

const EditorSpec& schoolSpec();
const EditorSpec& nationalSchoolSpec();
const EditorSpec& departmentSpec();
const EditorSpec& sponsorSpec();
const EditorSpec& graduateMajorSpec();
const EditorSpec& collegeMajorSpec();

// The chooser window.
class CodeChooser : public shell::Dialog {
public:
    explicit CodeChooser(const EditorSpec& spec, QWidget* parent = nullptr);

    shell::CodeCombo* combo() const { return combo_; }
    shell::MaskedEdit* codeBox() const { return box_; }

    void comboEntered();  // the combo got the focus
    void enterEdit();     // 进入编辑
    void add();           // 添加...
    void typed();         // the code box lost the focus
    void exit();          // 退出

protected:
    void showEvent(QShowEvent* e) override;

private:
    void acceptCode(const std::string& code, CodeSource from);
    void addSchoolBoxes();

    const EditorSpec& spec_;
    shell::CodeCombo* combo_ = nullptr;
    shell::MaskedEdit* box_ = nullptr;
    QPushButton* enter_ = nullptr;
    QPushButton* exit_ = nullptr;
    bool accepting_ = false;
};

// The editor window of one code.
class CodeEditor : public shell::Dialog {
public:
    explicit CodeEditor(const EditorSpec& spec, QWidget* parent = nullptr);
    ~CodeEditor() override;

    const std::string& code() const { return code_; }
    QTableWidget* grid() const { return grid_; }
    QPushButton* button(Action a) const;
    // The institution editor's parts (nullptr elsewhere).
    QComboBox* typeList() const { return typeList_; }
    QComboBox* natureList() const { return natureList_; }
    QComboBox* sponsorList() const { return sponsorList_; }
    QLineEdit* jgdmBox() const { return jgdm_; }
    QLineEdit* xzBox() const { return xz_; }
    // Rows shown (record numbers of the code table).
    const std::vector<std::size_t>& view() const { return view_; }

    // A cell of the grid by field ("" when the column is not shown).
    std::string cell(int row, std::string_view field) const;
    void setCell(int row, std::string_view field, std::string_view value);

    void run(Action a);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enterInGrid();
    enum class Saved { Refused, Stored, Marked };

    void load();
    void fillGrid();
    void syncGrid();
    Saved rowSave(Contacts contacts = Contacts::Required);
    void closeTable();
    void cleanUp();
    void reopenSelf();
    const std::string& reopenName() const;
    void toChooser();
    void setSavedFlag(bool on);

    void browse();
    void next();
    void check();
    void print();
    void saveReplace();
    void cancel();
    void exit();
    void merge();

    const EditorSpec& spec_;
    std::string code_;
    std::unique_ptr<engine::Table> table_;
    std::vector<std::size_t> view_;
    bool isNew_ = false;
    bool provEditable_ = false;
    QTableWidget* grid_ = nullptr;
    QLineEdit* codeBox_ = nullptr;
    QComboBox* typeList_ = nullptr;
    QComboBox* natureList_ = nullptr;
    QComboBox* sponsorList_ = nullptr;
    QLineEdit* typeStored_ = nullptr;
    QLineEdit* natureStored_ = nullptr;
    QLineEdit* sponsorStored_ = nullptr;
    QLineEdit* jgdm_ = nullptr;
    QLineEdit* xz_ = nullptr;
    std::vector<std::pair<Action, QPushButton*>> buttons_;
};

void registerEditors();

// The school picked: xxdm1.chkxxdm, delxxdm, xxdm and flag1.xxdm.
void setCurrentSchool(const std::string& code);

// The school variables d1..d10 loaded from the hand-over record xxflag1 (the
// school header's fields; xz keeps its leading blanks). Returns them.
std::array<std::string, 10> loadSchoolVariables();

// Helpers of the code tables' windows.
using shell::qs;
using shell::str;

}  // namespace qv::codes
