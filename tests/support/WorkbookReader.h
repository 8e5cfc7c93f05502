#pragma once

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// What a spreadsheet reader that is not ours (Debian's openpyxl, through read-workbook.py) finds in a
// workbook: a line for each sheet, its column widths and each of its rows, every cell tagged with
// its type (s:text, n:number[format], d:date and time, - empty).
struct WorkbookRead {
    int status = -1; // the reader's wait status: 0 when it read the workbook
    std::string output; // everything it said, its errors included
    std::vector<std::string> lines;
};

inline WorkbookRead ReadWorkbook(const std::string& path)
{
    WorkbookRead read;
    const std::string command = "/usr/bin/python3 '" WORKBOOK_READER "' '" + path + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return read;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        read.output.append(buffer, n);
    read.status = ::pclose(pipe);
    std::istringstream stream(read.output);
    for (std::string line; std::getline(stream, line);)
        read.lines.push_back(line);
    return read;
}
