// Hostile .xls files: the reader and the template filler must refuse them
// with an XlsError, never crash nor take more memory than the bytes justify.
#include "xls/error.h"
#include "xls/reader.h"
#include "xls/template.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        qv::xls::TemplateWorkbook wb = qv::xls::TemplateWorkbook::fromBytes(bytes, "fuzz.xls");
        wb.setColumnText(2);
        wb.setText(8, 1, "学校  ");
        wb.setNumber(8, 3, 0);
        (void)wb.view();
        (void)wb.bytes();
    } catch (const qv::xls::XlsError&) {
    }
    try {
        (void)qv::xls::readWorkbookBytes(bytes, "fuzz.xls");
    } catch (const qv::xls::XlsError&) {
    }
    return 0;
}
