/*
 * Loads a PDF with poppler and copies what the tests need into plain structures, so that nothing
 * returned depends on the poppler objects, which are freed on the way out.
 */
#include "support/lecture_pdf.h"

#include <poppler-document.h>
#include <poppler-font.h>
#include <poppler-page.h>

#include <memory>

#include "base/utils_paths.h"

namespace korvalis::test {

namespace {

std::string utf8(const poppler::ustring& u) {
  const poppler::byte_array octets = u.to_utf8();
  return std::string(octets.begin(), octets.end());
}

PagePdf lire_page(const poppler::page& p) {
  PagePdf page;
  const poppler::rectf cadre = p.page_rect();
  page.largeur = cadre.width();
  page.hauteur = cadre.height();
  page.texte = utf8(p.text(poppler::rectf(), poppler::page::physical_layout));
  for (const auto& boite : p.text_list()) {
    const poppler::rectf b = boite.bbox();
    // Poppler measures down from the top of the page, so the bottom edge is flipped: on a page 800
    // high, a box whose bottom is at 100 gets y = 700.
    page.mots.push_back(MotPdf{utf8(boite.text()), b.left(), page.hauteur - b.bottom(), b.width(), b.height()});
  }
  return page;
}

}  // namespace

std::optional<MotPdf> PagePdf::mot(const std::string& t) const {
  for (const auto& m : mots) {
    if (m.texte == t) return m;
  }
  return std::nullopt;
}

std::optional<DocumentPdf> lire_pdf(const std::filesystem::path& chemin) {
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(vers_utf8(chemin)));
  if (!doc || doc->is_locked()) return std::nullopt;
  DocumentPdf lu;
  for (int i = 0; i < doc->pages(); ++i) {
    std::unique_ptr<poppler::page> p(doc->create_page(i));
    // One unreadable page rejects the whole document, so a caller never gets a shortened page
    // list.
    if (!p) return std::nullopt;
    lu.pages.push_back(lire_page(*p));
  }
  for (const auto& f : doc->fonts()) lu.polices.push_back(PoliceLue{f.name(), f.is_embedded()});
  return lu;
}

}  // namespace korvalis::test
