#!/usr/bin/env python3
"""Prints what a spreadsheet reader that is not ours (openpyxl) finds in a workbook, one line a row.

For each sheet: "sheet <title> frozen=<first cell below and right of the frozen panes>
printed=<orientation> fit=<pages wide>x<pages high> titles=<rows printed on every page>", then
"widths" and each column's width, then each row with its cells tab-separated, each cell tagged
with its type: s:text, n:number (with [its number format] unless General), d:date and time, or
- for an empty cell.
"""
import datetime
import sys

import openpyxl


def cell_text(cell):
    value = cell.value
    if value is None:
        return "-"
    if isinstance(value, datetime.datetime):
        return "d:" + value.strftime("%Y-%m-%d %H:%M:%S")
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        number = repr(float(value))
        if number.endswith(".0"):
            number = number[:-2]
        if cell.number_format != "General":
            number += "[" + cell.number_format + "]"
        return "n:" + number
    if isinstance(value, str):
        return "s:" + value
    return "?:" + repr(value)


def main(path):
    book = openpyxl.load_workbook(path)
    for sheet in book.worksheets:
        setup = sheet.page_setup
        fit = sheet.sheet_properties.pageSetUpPr
        pages = [1 if n is None else n for n in (setup.fitToWidth, setup.fitToHeight)]  # 1 unless said
        fit = f"{pages[0]}x{pages[1]}" if fit is not None and fit.fitToPage else "none"
        print(f"sheet {sheet.title} frozen={sheet.freeze_panes} printed={setup.orientation} fit={fit}"
              f" titles={sheet.print_title_rows}")
        widths = []
        for column in range(1, sheet.max_column + 1):
            letter = openpyxl.utils.get_column_letter(column)
            widths.append(f"{sheet.column_dimensions[letter].width:.0f}")
        print("widths " + " ".join(widths))
        for row in sheet.iter_rows():
            print("\t".join(cell_text(cell) for cell in row))


if __name__ == "__main__":
    main(sys.argv[1])
