#pragma once
// Spreadsheet writer for the two Excel binary formats other tools read:
// Excel 5.0/95 (text in code page 1252, stream "Book") and Excel 97 (shared
// string table in UTF-16, stream "Workbook"), each inside an OLE2 compound file.
//
// Use: setFileName, open (first sheet), writeNumber / writeText at zero-based
// (column, row), nextSheet for each further named sheet, close. Cells are kept
// in memory and the file is written whole at close (common/gravacao.h), so a
// failed or killed export never leaves a half-written file in place of an
// older one, nor a temporary file behind. A writer destroyed before close (an
// exception on the way) leaves the target as it was.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "reports/destino.h"

namespace tarvo::reports {

enum class XlsFormat {
    Excel5,  // BIFF5, Excel 5.0/95
    Excel97, // BIFF8, Excel 97 and later
};

// Limits of the formats.
struct XlsLimits {
    int maxRows;       // rows 0 .. maxRows-1
    int maxColumns;    // columns 0 .. maxColumns-1
    size_t maxText;    // characters of one text cell
};
XlsLimits xlsLimits(XlsFormat f);

// A1-style name of a cell given by zero-based column and row ("B3" for 1, 2).
std::string cellName(int col, int row);

class TXLSWrite : public DestinoPlanilha {
public:
    explicit TXLSWrite(XlsFormat format = XlsFormat::Excel97);
    ~TXLSWrite() override;
    TXLSWrite(const TXLSWrite&) = delete;
    TXLSWrite& operator=(const TXLSWrite&) = delete;

    // Format and target; both only while the writer is closed.
    void setFormat(XlsFormat f);
    XlsFormat format() const { return format_; }
    void setFileName(const std::filesystem::path& p);
    const std::filesystem::path& fileName() const { return file_; }

    // Starts a workbook whose first sheet has the given name. An unwritable
    // folder is reported here, before any work is done.
    void open(const std::string& firstSheet = "Sheet1");
    bool isOpen() const { return open_; }

    // Writes into the current sheet; a second write to the same cell replaces
    // the first. Texts are UTF-8. A text longer than the format allows, a
    // character the format cannot hold, a cell outside the sheet or a number
    // that is not finite raise a tarvo::Error naming the cell.
    void writeNumber(int col, int row, double value) override;
    void writeText(int col, int row, const std::string& text) override;

    // Moves on to a new, empty sheet with this name.
    void nextSheet(const std::string& name) override;
    int sheetCount() const { return static_cast<int>(sheets_.size()); }

    // Writes the file and puts it in place of the target.
    void close();
    // Drops the workbook; the target is not touched.
    void abandon();

    // The bytes of the compound file close() would write (for checks).
    std::string bytes() const;

private:
    // A text cell holds the index of its text in `texts_`.
    struct TextRef { uint32_t index; };
    using Cell = std::variant<double, TextRef>;
    struct Sheet {
        std::string name;                            // UTF-8
        std::map<std::pair<int, int>, Cell> cells;   // (row, column) -> value
    };

    void checkCell(int col, int row) const;
    void checkSheetName(const std::string& name) const;
    std::string where(int col, int row) const;
    std::string biffStream() const;
    std::string biff5() const;
    std::string biff8() const;

    XlsFormat format_;
    std::filesystem::path file_;
    bool open_ = false;
    std::vector<Sheet> sheets_;
    // Distinct texts, already in the format's encoding: code page 1252 bytes for
    // Excel 5.0/95, UTF-16 code units for Excel 97.
    std::vector<std::u16string> texts_;
    std::map<std::u16string, uint32_t> textIndex_;
};

// Wraps one stream in an OLE2 compound file (512-byte sectors). Streams below
// 4096 bytes are padded to that size so that they live in ordinary sectors.
std::string compoundFile(const std::string& streamName, std::string stream);

// UTF-8 helpers used by the writer. Both raise tarvo::Error on malformed input
// or on a character the target cannot hold; `what` names the text in the message.
std::u16string utf8ToUtf16(const std::string& s, const std::string& what);
std::string utf8ToCp1252(const std::string& s, const std::string& what);

} // namespace tarvo::reports
