// SPDX-License-Identifier: MIT
// Every option of mervane-convert, declared once: its name, value, range
// and help text. The command line is read against this table (an option
// not in it is a usage error), and --help is made from it; the manual page
// and the bash completion are checked against --help by the install test.
#pragma once

#include <vector>

#include <QString>

struct ToolOption {
    enum Section { General, Output, ManyPictures, Photos, Operation, Setting };
    const char* name;
    const char* alias; // another spelling, or nullptr
    const char* value; // what follows it ("N", "left|right"), or nullptr for a flag
    Section section;
    int minimum = 0; // for a whole number: its range; minimum > maximum: none
    int maximum = -1;
    const char* help = "";
};

const std::vector<ToolOption>& ToolOptions();

// The option an argument names, or nullptr.
const ToolOption* FindToolOption(const QString& argument);

// The whole number an option's value gives, within the option's range;
// throws "--x needs a whole number from A to B, not "v"".
int WholeNumberOf(const ToolOption& option, const QString& value);

// The text of --help.
QString ToolHelp(const QString& formatNames);
