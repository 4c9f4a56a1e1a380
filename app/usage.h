// The command lines of the game and of the save inspector as tables. Their --help texts and
// their manual pages are both written from these tables, so the two never drift apart.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace qv::app {

/// One option (`--frames`) or command (`show`) with its argument and what it does.
struct UsageRow {
  std::string_view name;      // "--frames", or a command such as "show"
  std::string_view argument;  // "N", "[--data-dir DIR] [--raw]", or empty
  std::string_view text;      // plain text; the formatters wrap it
  bool nested = false;        // an option of the command in the row above
};

/// A section of the manual page beyond the tables: a title and paragraphs of plain text
/// ("\n\n" between paragraphs; a paragraph whose lines start with two spaces is set as is).
struct UsageSection {
  std::string_view title;
  std::string_view text;
};

struct ProgramUsage {
  std::string_view program;      // "qovlan"
  int manSection = 1;            // 6 for the game, 1 for a tool
  std::string_view synopsis;     // after the program's name: "[options]", "COMMAND"
  std::string_view summary;      // the manual's NAME line, after "program - "
  std::string_view description;  // the manual's DESCRIPTION
  std::string_view rowsTitle;    // "OPTIONS" or "COMMANDS"
  std::span<const UsageRow> rows;
  std::string_view helpFooter;   // the last lines of --help, or empty
  std::span<const UsageSection> sections;  // the manual's further sections, in order
};

/// The game's command line (qovlan).
const ProgramUsage& gameUsage();
/// The save inspector's command line (qovlan-save).
const ProgramUsage& saveToolUsage();

/// The --help text: "usage: PROGRAM SYNOPSIS", the rows in two columns wrapped to 100
/// characters, then the footer.
std::string formatHelp(const ProgramUsage& usage);

/// The manual page in roff (man macros): NAME, SYNOPSIS, DESCRIPTION, the rows, the further
/// sections. `version` and `date` go into the page's title line.
std::string formatManPage(const ProgramUsage& usage, std::string_view version, std::string_view date);

}  // namespace qv::app
