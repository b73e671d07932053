#pragma once
// A small page-layout layer for the report PDFs, over cairo and pango: A4
// portrait with 14 mm margins; left-aligned paragraphs of one size and
// weight; framed tables whose columns share the text width by integer
// weights, each cell a wrapped paragraph inside a 1 mm padding, rows never
// split across pages; vertical gaps measured in lines of 12 pt text; the
// document title in the file's metadata. Text is set in Liberation Sans,
// read from its four TrueType files at every export and embedded.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/result.h"

namespace bukira::pdf {

struct TextStyle {
  double size = 12;  // points
  bool bold = false;
};

struct Paragraph {
  std::string text;
  TextStyle style;
};

class Table {
 public:
  explicit Table(std::vector<int> weights) : weights_(std::move(weights)) {}
  // Adds a whole row; a row whose number of cells differs from the number of
  // columns is refused with a text that says so.
  Result<void> add_row(std::vector<Paragraph> cells);

  const std::vector<int>& weights() const { return weights_; }
  const std::vector<std::vector<Paragraph>>& rows() const { return rows_; }

 private:
  std::vector<int> weights_;
  std::vector<std::vector<Paragraph>> rows_;
};

// The LiberationSans family: regular, bold, italic and bold italic.
class FontFamily {
 public:
  // Reads the four files "LiberationSans-{Regular,Bold,Italic,BoldItalic}.ttf"
  // of `folder`; fails naming the file that is missing, unreadable or not a
  // usable font.
  static Result<FontFamily> load(const std::filesystem::path& folder);
  // The first of `folders` that holds the regular file, loaded as above.
  static Result<FontFamily> find(const std::vector<std::filesystem::path>& folders);

  std::shared_ptr<void> config() const { return config_; }

 private:
  std::shared_ptr<void> config_;  // the family's own fontconfig set
};

// Where an installed or built program finds its fonts, in order: "fonts"
// beside the executable, the installed data folder "../share/bukira/fonts",
// "bukira/fonts" in each XDG data folder, and the system's Liberation folder.
std::vector<std::filesystem::path> report_font_folders();

class Document {
 public:
  Document(FontFamily fonts, std::string title) : fonts_(std::move(fonts)), title_(std::move(title)) {}

  void paragraph(std::string text, TextStyle style);
  void gap(double lines);
  void table(Table table);

  // Lays out every page and returns the PDF's bytes, or the failure's text.
  Result<std::string> render() const;
  // Renders, then writes the file in one step (see exports::replace_file).
  Result<void> write(const std::filesystem::path& path) const;

 private:
  struct Gap {
    double lines;
  };
  struct Element;
  FontFamily fonts_;
  std::string title_;
  std::vector<std::shared_ptr<const Element>> elements_;
};

inline constexpr double kMillimetre = 72.0 / 25.4;  // in points

}  // namespace bukira::pdf
