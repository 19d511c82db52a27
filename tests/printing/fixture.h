// Install roots for the printing tests: the print programs, layouts and
// windows registered with the menu, every print-out captured as a PDF file,
// and rows made to order in the base, summary and transcription tables.
#pragma once

#include "printing/layouts.h"
#include "printing/printwin.h"
#include "printing/jobs.h"
#include "report/report.h"
#include "shell/fixture.h"
#include "shell/menu.h"
#include "support/pdftext.h"
#include "shell/patterns.h"

#include <QListWidget>
#include <QTest>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qv::printing {
void registerModule();
}
namespace qv::printwin {
void registerModule();
}

namespace qv::test {

namespace fs = std::filesystem;

// The text of a PDF (or of one page) in the order drawn.
inline std::string drawnText(const fs::path& pdf, int page = 0)
{
    return test::pdfText(pdf, page, page, PdfText::Drawn);
}

inline bool has(const std::string& text, const std::string& word) { return text.find(word) != std::string::npos; }

class PrintTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        shell::registerMenu();
        printing::registerModule();
        printwin::registerModule();
        report::setCapture(root / "out");
        shell::setControl("xxdm1", {{"xxdm", "10001"}, {"delxxdm", "10001"}, {"chkxxdm", "10001"}});
    }

    void TearDown() override
    {
        report::setCapture({});
        report::setPreviewHook({});
        ShellTest::TearDown();
    }

    // The layouts sent, in order.
    static std::vector<std::string> sent()
    {
        std::vector<std::string> v;
        for (const report::Capture& c : report::captures())
            v.push_back(c.job);
        return v;
    }
    static std::string sentText(std::size_t i) { return drawnText(report::captures().at(i).pdf); }

    // A row of a table with the school header of `school` and text or
    // numbers by field.
    using Values = std::map<std::string, std::string>;
    static void addRow(const std::string& table, const std::string& school, const Values& values)
    {
        engine::Table t = model::openTable(table);
        engine::Record r = t.appendBlank();
        if (t.hasField("xxdm"))
            r.setText("xxdm", school);
        if (t.hasField("xxmc"))
            r.setText("xxmc", school == "10001" ? "甲大学" : "乙大学");
        for (const auto& [f, v] : values) {
            const engine::Field& field = t.structure()[static_cast<std::size_t>(t.field(f))];
            if (field.type == engine::FieldType::Char)
                r.setText(f, v);
            else if (field.type == engine::FieldType::Memo)
                r.setMemo(f, v);
            else
                r.setNum(f, engine::Decimal::parse(v));
        }
        t.save();
    }

    static std::size_t rows(const std::string& table) { return model::openTable(table).size(); }
    static std::string cell(const std::string& table, std::size_t row, const std::string& field)
    {
        engine::Table t = model::openTable(table);
        const engine::Record r = t.record(row);
        const engine::Field& f = t.structure()[static_cast<std::size_t>(t.field(field))];
        return f.type == engine::FieldType::Char ? r.trimmed(field) : r.num(field).toString(f.decimals);
    }
};

}  // namespace qv::test
