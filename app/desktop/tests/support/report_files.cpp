/*
 * Turns files and PDFs into strings that tests can search, running pdftotext through the shell for
 * PDFs.
 */
#include "support/report_files.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace bukira::testing {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool have_pdftotext() {
  return std::system("command -v pdftotext >/dev/null 2>&1") == 0;
}

std::string pdf_text(const std::filesystem::path& path) {
  // The lone dash sends the text to stdout, which the pipe reads.
  const std::string command = "pdftotext -layout '" + path.string() + "' - 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string text;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) text.append(buf, n);
  pclose(pipe);
  return text;
}

// Blanks after a blank or newline are dropped, and one left before a newline is popped: "A   B  \n
// C" becomes "A B\nC". A single blank opening the text stays.
std::string squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && !out.empty() && (out.back() == ' ' || out.back() == '\n')) continue;
    if (c == '\n' && !out.empty() && out.back() == ' ') out.pop_back();
    out += c;
  }
  return out;
}

std::string read_sample_scenario(const std::string& id) {
  return read_file(std::filesystem::path(BUKIRA_SAMPLE_DATA_DIR) / (id + ".json"));
}

}  // namespace bukira::testing
