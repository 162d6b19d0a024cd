#pragma once
// A PDF read back with poppler, as a reader would see it: pages with their size, their text and the
// words with their place (origin at the bottom left, like the canvas), and the document's fonts.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvalis::test {

struct MotPdf {
  std::string texte;
  double x = 0;  // left edge
  double y = 0;  // bottom edge
  double largeur = 0;
  double hauteur = 0;
};

struct PagePdf {
  double largeur = 0;
  double hauteur = 0;
  std::string texte;  // the whole page's text in reading order, lines joined by "\n"
  std::vector<MotPdf> mots;

  bool contient(const std::string& extrait) const { return texte.find(extrait) != std::string::npos; }
  // The first word equal to `texte`, if any.
  std::optional<MotPdf> mot(const std::string& texte) const;
};

struct PoliceLue {
  std::string nom;
  bool integree = false;
};

struct DocumentPdf {
  std::vector<PagePdf> pages;
  std::vector<PoliceLue> polices;
};

// None when poppler cannot read the file as a PDF (or it is locked).
std::optional<DocumentPdf> lire_pdf(const std::filesystem::path& chemin);

}  // namespace korvalis::test
