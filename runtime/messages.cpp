// The message table as data: number, class, text.
#include "runtime/messages.h"

namespace rt::detail {

namespace {

struct Entry {
    uint8_t number;
    uint8_t error_class;
    uint8_t length;
    const char* text;
};

#define M(number, error_class, text) {number, error_class, sizeof(text) - 1, text}

// Searched in this order; each pair of number and class occurs once.
const Entry table[] = {
    // Run-time errors.
    M(2, 16, "Syntax error"),
    M(5, 16, "Illegal function call"),
    M(6, 16, "Overflow"),
    M(7, 16, "Out of memory"),
    M(9, 16, "Subscript out of range"),
    M(10, 16, "Duplicate definition"),
    M(11, 16, "Division by zero"),
    M(13, 16, "Type mismatch"),
    M(14, 16, "Out of string space"),
    M(16, 16, "String formula too complex"),
    M(24, 16, "Device timeout"),
    M(25, 16, "Device fault"),
    M(27, 16, "Out of paper"),
    M(40, 16, "Variable required"),
    M(51, 16, "Internal error"),
    M(52, 16, "Bad file name or number"),
    M(53, 16, "File not found"),
    M(54, 16, "Bad file mode"),
    M(55, 16, "File already open"),
    M(57, 16, "Device I/O error"),
    M(58, 16, "File already exists"),
    M(59, 16, "Bad record length"),
    M(61, 16, "Disk full"),
    M(62, 16, "Input past end of file"),
    M(63, 16, "Bad record number"),
    M(64, 16, "Bad file name"),
    M(67, 16, "Too many files"),
    M(68, 16, "Device unavailable"),
    M(69, 16, "Communication-buffer overflow"),
    M(70, 16, "Permission denied"),
    M(71, 16, "Disk not ready"),
    M(72, 16, "Disk-media error"),
    M(73, 16, "Feature unavailable"),
    M(74, 16, "Rename across disks"),
    M(75, 16, "Path/File access error"),
    M(76, 16, "Path not found"),
    M(80, 16, "Feature removed"),
    M(255, 16, "Unprintable error"),
    // Pieces of reports and prompts; errors of the frame and of memory.
    M(0, 128, "Redo from start"),
    M(1, 128, "Bytes free"),
    M(6, 128, "Random-number seed (-32768 to 32767)"),
    M(7, 128, "Hit any key to return to system"),
    M(8, 128, " in "),
    M(9, 128, " of "),
    M(10, 128, "line "),
    M(11, 128, "module "),
    M(12, 128, " at address "),
    M(13, 128, "*Break*"),
    M(0, 144, "String space corrupt"),
    M(7, 144, "Out of stack space"),
    M(0, 148, "No line number in "),
    M(1, 152, "Error during run-time initialization"),
    M(2, 152, "Out of memory"),
    M(3, 152, "DOS memory-arena error"),
    M(4, 152, "Far heap corrupt"),
    // Low-level start-up errors and their heading.
    M(0, 154, "R6000\r\n" "- stack overflow" "\r\n"),
    M(2, 154, "R6002\r\n" "- floating point not loaded" "\r\n"),
    M(3, 154, "R6003\r\n" "- integer divide by 0" "\r\n"),
    M(4, 154, "R6004\r\n" "- DOS 2.10 or later required"),
    M(8, 154, "R6008\r\n" "- not enough space for arguments" "\r\n"),
    M(9, 154, "R6009\r\n" "- not enough space for environment" "\r\n"),
    M(12, 154, "R6012\r\n" "- illegal near pointer use" "\r\n"),
    M(13, 154, "R6013\r\n" "- illegal far pointer use" "\r\n"),
    M(14, 154, "R6014\r\n" "- control-BREAK encountered" "\r\n"),
    M(15, 154, "R6015\r\n" "- unexpected interrupt" "\r\n"),
    M(255, 154, "\r\nrun-time error "),
};

#undef M

}  // namespace

bool find_message(uint8_t number, uint8_t error_class, Text* text) {
    if (error_class == 0) error_class = CLASS_ERROR;
    for (const Entry& e : table) {
        if (e.number == number && e.error_class == error_class) {
            *text = text_of(reinterpret_cast<const uint8_t*>(e.text), e.length);
            return true;
        }
    }
    return false;
}

Text message_text(uint8_t number, uint8_t error_class) {
    if (error_class == 0) error_class = CLASS_ERROR;
    Text text{nullptr, 0};
    if (find_message(number, error_class, &text)) return text;
    if (error_class == CLASS_ERROR) find_message(MSG_UNPRINTABLE, CLASS_ERROR, &text);
    return text;
}

}  // namespace rt::detail
