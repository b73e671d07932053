#pragma once
// Reading back what the report exports wrote: a file's bytes, a PDF's text as
// poppler reads it, and the sample scenarios embedded with the page.

#include <filesystem>
#include <string>

namespace bukira::testing {

std::string read_file(const std::filesystem::path& path);

// Whether pdftotext (poppler-utils) can be run; the PDF text tests skip without it.
bool have_pdftotext();

// The text of a PDF laid out as on the page; empty when pdftotext is missing.
std::string pdf_text(const std::filesystem::path& path);

// The layout's runs of blanks collapsed, so that a table row reads "A B C".
std::string squeezed(const std::string& text);

// The JSON text of one embedded sample scenario, such as "toko-perdagangan".
std::string read_sample_scenario(const std::string& id);

}  // namespace bukira::testing
