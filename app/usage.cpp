/*
 * Turns a ProgramUsage table into text in two ways. formatHelp pads each row's name to a fixed
 * column and wraps its text through words and fill. formatManPage writes roff, leaves the wrapping
 * to the viewer, and sends the longer texts through paragraphs, which cuts them with split and
 * escapes them with roff. Only the manual uses the summary, description and sections, and only the
 * help uses the footer.
 */
#include "app/usage.h"

#include <cctype>
#include <vector>

namespace qv::app {
namespace {

constexpr size_t kHelpWidth = 100;
constexpr size_t kHelpColumn = 26;  // where the texts of the rows start

// Only spaces separate words, so runs of them yield no empty word and a newline would stay inside
// one. The results are views into `text` and must not outlive it.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t j = i;
    while (j < text.size() && text[j] != ' ') ++j;
    if (j > i) out.push_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

/// `text` filled into lines of at most kHelpWidth, each starting at `indent`; the first line
/// continues `line`, which is already `indent` long.
void fill(std::string& out, std::string line, std::string_view text, size_t indent) {
  // True while the line has no word of this text: the next one then gets no space before it, and
  // is placed even if too wide, since a fresh line offers no more room.
  bool empty = true;
  for (std::string_view word : words(text)) {
    if (!empty && line.size() + 1 + word.size() > kHelpWidth) {
      out += line + "\n";
      line.assign(indent, ' ');
      empty = true;
    }
    if (!empty) line += ' ';
    line += word;
    empty = false;
  }
  out += line + "\n";
}

std::vector<std::string_view> split(std::string_view text, std::string_view by) {
  std::vector<std::string_view> out;
  size_t start = 0;
  // Gives one piece more than there are separators, so an empty text yields one empty piece. `by`
  // must not be empty, or start would never advance.
  while (true) {
    size_t at = text.find(by, start);
    out.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + by.size();
  }
}

/// Plain text as roff: backslashes escaped, dashes that start an option as minus signs (so
/// they can be searched and copied), and a line that would read as a request made safe.
std::string roff(std::string_view text) {
  std::string out;
  // The character before a dash decides: both dashes of "--frames" become minus signs, while those
  // of "one-on-one" follow a letter and stay hyphens.
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool lineStart = i == 0 || text[i - 1] == '\n';
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-' && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])))) {
      out += "\\-";
    } else {
      out += c;
    }
  }
  return out;
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

void paragraphs(std::string& out, std::string_view text) {
  bool first = true;
  for (std::string_view paragraph : split(text, "\n\n")) {
    if (!first) out += ".PP\n";
    first = false;
    if (paragraph.substr(0, 2) == "  ") {
      // Set as written: commands and examples.
      out += ".nf\n.RS 4\n";
      // The leading spaces go because .RS 4 already indents. Each line needs some other character,
      // as substr throws on the npos a blank one gives.
      for (std::string_view line : split(paragraph, "\n")) out += roff(line.substr(line.find_first_not_of(' '))) + "\n";
      out += ".RE\n.fi\n";
    } else {
      out += roff(paragraph) + "\n";
    }
  }
}

}  // namespace

std::string formatHelp(const ProgramUsage& usage) {
  std::string out = "usage: " + std::string(usage.program) + " " + std::string(usage.synopsis) + "\n\n";
  for (const UsageRow& row : usage.rows) {
    std::string head(row.nested ? 6 : 2, ' ');
    head += row.name;
    if (!row.argument.empty()) head += " " + std::string(row.argument);
    // One space must part the columns: a head of 25 characters still shares its line with the
    // text, while "  --notification-intent JSON" has 28 and gets a line of its own.
    if (head.size() + 1 > kHelpColumn) {
      out += head + "\n";
      head.clear();
    }
    head.resize(kHelpColumn, ' ');
    fill(out, head, row.text, kHelpColumn);
  }
  if (!usage.helpFooter.empty()) {
    out += "\n";
    fill(out, "", usage.helpFooter, 0);
  }
  return out;
}

std::string formatManPage(const ProgramUsage& usage, std::string_view version, std::string_view date) {
  const std::string program(usage.program);
  const std::string section = std::to_string(usage.manSection);
  std::string out;
  out += ".\\\" Written by " + program + "'s build from the table its --help is printed from.\n";
  out += ".TH " + upper(program) + " " + section + " \"" + roff(date) + "\" \"" + roff(program) + " " +
         roff(version) + "\" \"" + (usage.manSection == 6 ? "Games" : "User Commands") + "\"\n";
  out += ".nh\n.ad l\n";  // no hyphens, ragged right: options and paths stay whole
  out += ".SH NAME\n" + roff(program) + " \\- " + roff(usage.summary) + "\n";
  out += ".SH SYNOPSIS\n\\fB" + roff(program) + "\\fR " + roff(usage.synopsis) + "\n";
  out += ".SH DESCRIPTION\n";
  paragraphs(out, usage.description);
  out += ".SH " + upper(usage.rowsTitle) + "\n";
  bool inNested = false;
  for (const UsageRow& row : usage.rows) {
    // Indentation moves only where nesting changes: --unreadable opens it, --raw stays inside,
    // coins closes it.
    if (row.nested != inNested) {
      out += row.nested ? ".RS\n" : ".RE\n";
      inNested = row.nested;
    }
    out += ".TP\n\\fB" + roff(row.name) + "\\fR";
    if (!row.argument.empty()) out += " \\fI" + roff(row.argument) + "\\fR";
    out += "\n" + roff(row.text) + "\n";
  }
  // A table that ends in a nested row would otherwise leave the following sections indented.
  if (inNested) out += ".RE\n";
  for (const UsageSection& s : usage.sections) {
    out += ".SH " + upper(s.title) + "\n";
    paragraphs(out, s.text);
  }
  return out;
}

}  // namespace qv::app
