/*
 * Holds small problem files next to what reading each of them must give, as constant data that the
 * tests loop over. A row leads from raw bytes to two results: the problems kept by loading, and
 * one word per line for its verdict and hints. One test compares the scanner's reports and the
 * loaded problems with them; another finds the teacher's sentence by the row's name and derives
 * the marks from the words. A changed row therefore has to hold in both, and a new one needs a
 * name of its own and a sentence in the other table.
 */
#pragma once

// The problem-file table: bytes, the problems Start stores from them, and each line's verdict and
// hints. The reader's tests and the check's wording tests walk the same cases.
#include <string>

// The expectations are compared as plain text, so order and spacing count: words are parted by one
// space, with none at either end.
struct FileCase {
    const char* name;
    // Owns its bytes, so a file can contain a NUL or be put together from long runs of a digit.
    std::string bytes;
    // Numbers stand without leading zeros, so 007,+,3 is 7+3. When this is empty, the loading test
    // also expects the outcome NoProblems.
    const char* stored;
    const char* lines; // as Describe gives them
};

// Literals are broken after a hex escape when the next character is a hex digit too, since "\x1A1"
// would be read as one escape. A CR directly before a LF belongs to the line end; another CR ends
// no line and is left out of the fields, so 1\r2,-,\r5 is 12-5 with the hint cr. Files without a
// Ctrl-Z are also read joined into one, so what a case stores must not depend on where it stands.
inline const FileCase kFiles[] = {
    { "plain", "3,+,4\n", "3+4", "stored" },
    { "subtraction", "10,-,3", "10-3", "stored" },
    { "answer zero", "0,+,0\r\n5,-,5\r\n", "0+0 5-5", "stored stored" },
    { "leading zeros", "007,+,3\n", "7+3", "stored" },
    { "large operands", "105,-,100\n2147483647,-,2147483640\n", "105-100 2147483647-2147483640", "stored stored" },
    { "sum above 10", "9,+,5\n", "", "range:14" },
    { "difference below 0", "3,-,4\n", "", "range:-1" },
    { "space in operator", "3, +,4\n", "", "op+blank" },
    { "three commas", "3,+,4,\n", "", "commas" },
    { "four commas", "3,+,4;5,+,1\n", "", "commas" },
    { "leading comma", ",+,4\n", "", "left" },
    { "empty field 3", "3,+,\n", "", "right" },
    { "empty field 1", "1,+,2\n,3,+\n", "1+2", "stored left" },
    { "not an operator", "3,x,4\n", "", "op+times" },
    { "two operators", "3,++,4\n3,+-,4\n", "", "op op" },
    { "sign on a number", "+3,+,4\n3,+,-4\n", "", "left right" },
    { "space after number", "3 ,+,4\n3,+,4 \n", "", "left+blank right+blank" },
    { "full-width plus", "3,\x81\x7B,4\n", "", "op+sign" },
    { "full-width digit", "\x82\x52,+,4\n", "", "left+digit" },
    { "decimal point", "3.0,+,4\n", "", "left" },
    { "header line skipped", "left,op,right\r\n2,+,2\r\n", "2+2", "left stored" },
    { "empty file", "", "", "" },
    { "blank lines", "\n\r\n\n", "", "empty empty empty" },
    { "CR LF and LF mixed", "1,+,1\r\n2,+,2\n3,+,3", "1+1 2+2 3+3", "stored stored stored" },
    { "CR alone does not end a line", "1,+,1\r2,+,2\r3,+,3\r", "", "commas+cr" },
    { "single line with lone CRs", "1,+,\r1\r", "1+1", "stored+cr" },
    { "CR inside a number is removed", "1\r2,-,\r5\n", "12-5", "stored+cr" },
    { "UTF-8 BOM spoils the first line",
        "\xEF\xBB\xBF"
        "1,+,1\n2,+,2\n",
        "2+2", "left+bom stored" },
    { "Ctrl-Z at line start ends the file",
        "1,+,1\n\x1A"
        "2,+,2\n",
        "1+1", "stored endmark" },
    { "Ctrl-Z at file start",
        "\x1A"
        "1,+,1\n",
        "", "endmark" },
    { "Ctrl-Z inside a line spoils it", "1,+,1\x1A\n2,+,2\n", "2+2", "right+ctl stored" },
    { "NUL spoils a line", std::string("1,+\0,1\n2,+,2\n", 12), "2+2", "op+ctl stored" },
    { "number above 2147483647 skips only its line", "2147483648,-,2147483640\n1,+,1\n", "1+1", "large stored" },
    { "huge number in field 3", "5,-,99999999999999999999\n4,+,4\n", "4+4", "large stored" },
    { "kanji line skipped", "\x82\xA0,+,1\n1,+,2\n", "1+2", "left stored" },
    // The mistakes that a hint explains.
    { "full-width digit in field 3", "3,+,\x82\x54\n", "", "right+digit" },
    { "full-width commas",
        "3\x81\x43+\x81\x43"
        "4\n3\x81\x41-\x81\x41"
        "1\n",
        "", "commas+comma commas+comma" },
    { "full-width space and tab",
        "3,+,\x81\x40"
        "4\n3,+,4\t\n",
        "", "right+blank right+blank" },
    { "X, * and × for the operator", "3,X,4\n3,*,4\n3,\x81\x7E,4\n", "", "op+times op+times op+times" },
    { "x outside the operator field", "3x,+,4\n", "", "left" },
    { "full-width minus", "5,\x81\x7C,4\n", "", "op+sign" },
    { "digit-like bytes after a double-byte character", "\x81\x82\x4F,+,1\n", "", "left" },
    { "text after Ctrl-Z is never read", "1,+,1\n\x1A tail\n2,+,2\n\nabc", "1+1",
        "stored endmark endmark endmark endmark" },
    { "lone CR before Ctrl-Z",
        "\r\x1A"
        "1,+,1\n2,+,2\n",
        "2+2", "left+cr+ctl stored" },
    { "lone CR after the verdict is settled", "1,2,3,4\r5\n1,2,3,4\r\n", "", "commas+cr commas" },
    { "only lone CRs", "\r\r\n1,+,1", "1+1", "commas+cr stored" },
    { "DEL", "3,+,4\x7F\n", "", "right+ctl" },
    { "BOM only counts on the first line",
        "1,+,1\n\xEF\xBB\xBF"
        "2,+,2\n",
        "1+1", "stored left" },
    { "blank line between problems", "1,+,1\n\n2,+,2\n", "1+1 2+2", "stored empty stored" },
    { "lines longer than the head", std::string(300, '0') + "3,+,4\n" + std::string(300, '7') + ",+,1\n", "3+4",
        "stored large" },
};
