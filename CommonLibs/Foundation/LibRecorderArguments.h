// What a recorder's command line may hold: the switch words it knows, numbers (a first-generation
// sampling rate, the client window after "rtv" or "rtb") and channel codes (one to four letters
// or digits, as the analysis programs write them). Anything else, a switch it does not know
// ("/p") or a file name, was not written by an analysis program: the recorder refuses it rather
// than open a window nobody asked for.
#pragma once

#include <string>
#include <vector>

// The first argument (the program's name excluded) that the recorder does not take; empty when
// it takes them all.
std::string ForeignRecorderArgument(const std::vector<std::string>& arguments,
                                    const std::vector<std::string>& switchWords);

// Tells on standard error that `argument` is not for `program`, and how it is started.
void ReportForeignRecorderArgument(const std::string& program, const std::string& argument,
                                   const std::vector<std::string>& switchWords);
