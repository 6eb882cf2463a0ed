#pragma once
// Where a spreadsheet layout writes its cells. The binary Excel writer keeps
// the old look of every file (dates and figures as the texts the files have
// always carried); the .xlsx writer keeps numbers as numbers and dates as
// dates, with the display the layout asks for.
#include <optional>
#include <string>

#include "common/date.h"

namespace tarvo::reports {

class DestinoPlanilha {
public:
    virtual ~DestinoPlanilha() = default;

    // Cells at zero-based (column, row) of the current sheet; texts in UTF-8.
    virtual void writeNumber(int col, int row, double value) = 0;
    virtual void writeText(int col, int row, const std::string& text) = 0;
    // Moves on to a new, empty sheet with this name.
    virtual void nextSheet(const std::string& name) = 0;

    // A figure the old files carry as `texto`: the binary writer writes that
    // text, the .xlsx writer the number itself shown with `decimais` decimals
    // (general display when negative).
    virtual void writeFigure(int col, int row, double value, const std::string& texto, int decimais) {
        (void)value;
        (void)decimais;
        writeText(col, row, texto);
    }
    // A date: "dd/mm/yyyy" text in the binary files (an empty text when
    // there is none), a date cell in the .xlsx.
    virtual void writeDate(int col, int row, const std::optional<Date>& d) {
        writeText(col, row, d ? d->display() : std::string());
    }
    // The first `linhas` rows of the current sheet are its header: the .xlsx
    // keeps them in view while scrolling.
    virtual void freezeRows(int linhas) { (void)linhas; }
};

} // namespace tarvo::reports
