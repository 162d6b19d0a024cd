#include "formats/canevas_pdf.h"

#include <hpdf.h>
#include <hpdf_doc.h>
#include <hpdf_objects.h>
#include <utf8proc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "base/texte.h"
#include "base/utils_paths.h"
#include "platform/dossiers_application.h"
#include "platform/fichier_sur.h"
#include "platform/chemin_etroit.h"

namespace korvalis {

namespace {

// CP1252 bytes 0x80 to 0x9F and the characters they stand for; the five holes of the code page
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) have none.
constexpr char32_t CP1252_80_9F[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char octet_cp1252(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<char>(c);
  if (c >= 0xA0 && c <= 0xFF) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i) {
    if (CP1252_80_9F[i] != 0 && CP1252_80_9F[i] == c) return static_cast<char>(0x80 + i);
  }
  return '?';
}

std::string composer(std::string_view utf8) {
  const std::string propre = utf8_assaini(utf8);
  utf8proc_uint8_t* compose = utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(propre.c_str()));
  if (!compose) return propre;
  std::string resultat(reinterpret_cast<const char*>(compose));
  std::free(compose);
  return resultat;
}

const char* nom_police(PolicePdf p) {
  switch (p) {
    case PolicePdf::HelveticaGras: return "Helvetica-Bold";
    case PolicePdf::HelveticaOblique: return "Helvetica-Oblique";
    case PolicePdf::Helvetica: break;
  }
  return "Helvetica";
}

void gestionnaire_erreur(HPDF_STATUS code, HPDF_STATUS detail, void* canevas) {
  static_cast<CanevasPdf*>(canevas)->noter_erreur(code, detail);
}

HPDF_Doc doc(void* d) { return static_cast<HPDF_Doc>(d); }

// The status libharu holds after a call that returned no object, or `defaut` when it holds none.
HPDF_STATUS statut_ou(void* d, HPDF_STATUS defaut) {
  const HPDF_STATUS s = HPDF_GetError(doc(d));
  return s != HPDF_OK ? s : defaut;
}
HPDF_Page page(void* p) { return static_cast<HPDF_Page>(p); }

// The text of an embedded UTF-8 font is written as two-byte Unicode values. libharu 2.3.0 gives
// the font a ToUnicode map written as a CID range, which a reader refuses ("Invalid
// 'begincidrange' operator in ToUnicode CMap") before guessing; searching and copying the names
// then depend on the reader. This is the same identity map in the form the format asks for.
std::string carte_tounicode_identite() {
  std::string c =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  // One range per high byte (a range may only vary its last byte), surrogates left out, at most
  // 100 ranges per block.
  std::vector<int> hauts;
  for (int h = 0; h < 256; ++h) {
    if (h < 0xD8 || h > 0xDF) hauts.push_back(h);
  }
  char ligne[40];
  for (std::size_t debut = 0; debut < hauts.size(); debut += 100) {
    const std::size_t fin = std::min(hauts.size(), debut + 100);
    c += std::to_string(fin - debut) + " beginbfrange\n";
    for (std::size_t k = debut; k < fin; ++k) {
      std::snprintf(ligne, sizeof ligne, "<%02X00> <%02XFF> <%02X00>\n", hauts[k], hauts[k], hauts[k]);
      c += ligne;
    }
    c += "endbfrange\n";
  }
  c += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return c;
}

// Gives the font the map above in place of libharu's; false (the font keeping its own map) when
// libharu refuses a step.
bool remplacer_tounicode(HPDF_Doc d, HPDF_Font f) {
  HPDF_Dict flux = HPDF_DictStream_New(d->mmgr, d->xref);
  if (!flux) return false;
  if (d->compression_mode & HPDF_COMP_TEXT) flux->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
  const std::string carte = carte_tounicode_identite();
  if (HPDF_Stream_WriteStr(flux->stream, carte.c_str()) != HPDF_OK) return false;
  return HPDF_Dict_Add(f, "ToUnicode", flux) == HPDF_OK;
}

// The UTF-8 an embedded font is given: composed like the CP1252 text, with every control character
// and every character beyond the Basic Multilingual Plane (emoji: libharu's UTF-8 reader stops at
// three bytes, and the font has no such glyph) as "?".
std::string vers_utf8_imprimable(std::string_view utf8) {
  const std::string compose = composer(utf8);
  std::string sortie;
  sortie.reserve(compose.size());
  std::size_t i = 0;
  while (i < compose.size()) {
    const std::size_t debut = i;
    const char32_t c = lire_point_de_code(compose, i);
    const bool controle = c < 0x20 || (c >= 0x7F && c < 0xA0);
    if (controle || c > 0xFFFF) sortie.push_back('?');
    else sortie.append(compose, debut, i - debut);
  }
  return sortie;
}

}  // namespace

std::string vers_cp1252(std::string_view utf8) {
  const std::string compose = composer(utf8);
  std::string sortie;
  sortie.reserve(compose.size());
  std::size_t i = 0;
  while (i < compose.size()) sortie.push_back(octet_cp1252(lire_point_de_code(compose, i)));
  return sortie;
}

CanevasPdf::CanevasPdf(OrientationPage orientation)
    : CanevasPdf(orientation == OrientationPage::Paysage ? A4_GRAND_COTE : A4_PETIT_COTE,
                 orientation == OrientationPage::Paysage ? A4_PETIT_COTE : A4_GRAND_COTE) {}

CanevasPdf::CanevasPdf(double largeur, double hauteur) : largeur_(largeur), hauteur_(hauteur) {
  doc_ = HPDF_New(gestionnaire_erreur, this);
  if (!doc_) {
    erreur_ = "document PDF impossible à créer (mémoire insuffisante)";
    return;
  }
  verifier(HPDF_SetCompressionMode(doc(doc_), HPDF_COMP_ALL), "compression");
  verifier(HPDF_UseUTFEncodings(doc(doc_)), "encodage UTF-8");
}

// The font files are released after the document that reads them.
CanevasPdf::~CanevasPdf() {
  if (doc_) HPDF_Free(doc(doc_));
}

void CanevasPdf::noter_erreur(unsigned long code, unsigned long detail) {
  // Reading the finished document to its end is reported through the handler too; it is no error.
  if (erreur_ || code == HPDF_STREAM_EOF || chargement_police_) return;
  char texte[96];
  std::snprintf(texte, sizeof texte, "erreur libharu 0x%04lX (détail %lu)", code, detail);
  erreur_ = texte;
}

bool CanevasPdf::verifier(unsigned long statut, const char* operation) {
  if (statut == HPDF_OK) return true;
  if (!erreur_) noter_erreur(statut, 0);
  // Only the first failed operation is named: the calls after it fail the same way.
  if (!operation_notee_) {
    *erreur_ += std::string(" [") + operation + "]";
    operation_notee_ = true;
  }
  // The document is already failed; clearing libharu's state keeps later calls from piling up.
  if (doc_) HPDF_ResetError(doc(doc_));
  return false;
}

bool CanevasPdf::page_prete() {
  if (!doc_) return false;
  if (page_) return true;
  HPDF_Page p = HPDF_AddPage(doc(doc_));
  if (!p) {
    verifier(statut_ou(doc_, HPDF_FAILD_TO_ALLOC_MEM), "nouvelle page");
    return false;
  }
  page_ = p;
  ++pages_;
  applique_.reset();
  police_appliquee_.reset();
  verifier(HPDF_Page_SetWidth(p, static_cast<HPDF_REAL>(largeur_)), "largeur de page");
  verifier(HPDF_Page_SetHeight(p, static_cast<HPDF_REAL>(hauteur_)), "hauteur de page");
  return true;
}

// Only what changed since the page was last told goes into the page, so that a bracket page with
// a hundred strokes does not repeat its colours a hundred times.
void CanevasPdf::appliquer_couleurs_et_trait() {
  HPDF_Page p = page(page_);
  if (!applique_ || !(applique_->remplissage == etat_.remplissage)) {
    const auto& c = etat_.remplissage;
    verifier(HPDF_Page_SetRGBFill(p, static_cast<HPDF_REAL>(c.r), static_cast<HPDF_REAL>(c.g),
                                  static_cast<HPDF_REAL>(c.b)),
             "couleur de remplissage");
  }
  if (!applique_ || !(applique_->trait == etat_.trait)) {
    const auto& c = etat_.trait;
    verifier(HPDF_Page_SetRGBStroke(p, static_cast<HPDF_REAL>(c.r), static_cast<HPDF_REAL>(c.g),
                                    static_cast<HPDF_REAL>(c.b)),
             "couleur de trait");
  }
  if (!applique_ || applique_->epaisseur != etat_.epaisseur) {
    verifier(HPDF_Page_SetLineWidth(p, static_cast<HPDF_REAL>(etat_.epaisseur)), "épaisseur de trait");
  }
  applique_ = etat_;
}

// The shipped Liberation Sans file of the style, embedded with UTF-8 text; null when the file is
// missing or libharu refuses it (the document's error state is left clean).
void* CanevasPdf::charger_police_integree(PolicePdf p) {
  const std::filesystem::path fichier = resource_path(FICHIERS_POLICES[static_cast<int>(p)]);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fichier, ec)) {
    std::cerr << "⚠️ Police " << vers_utf8(fichier)
              << " introuvable : texte en " << nom_police(p) << " standard, les lettres hors Windows-1252 en « ? »\n";
    return nullptr;
  }
  HPDF_Font f = nullptr;
  chargement_police_ = true;
  try {
    // libharu opens the file with fopen, which cannot name every path on Windows.
    auto chemin = std::make_unique<CheminEtroit>(fichier);
    if (const char* nom = HPDF_LoadTTFontFromFile(doc(doc_), chemin->texte().c_str(), HPDF_TRUE)) {
      f = HPDF_GetFont(doc(doc_), nom, "UTF-8");
      if (f && !remplacer_tounicode(doc(doc_), f)) HPDF_ResetError(doc(doc_));
    }
    fichiers_polices_.push_back(std::move(chemin));
  } catch (const std::exception& e) {
    std::cerr << "⚠️ Police " << vers_utf8(fichier) << " : " << e.what() << '\n';
  }
  chargement_police_ = false;
  if (!f) {
    HPDF_ResetError(doc(doc_));
    std::cerr << "⚠️ Police " << vers_utf8(fichier) << " illisible : texte en " << nom_police(p)
              << " standard, les lettres hors Windows-1252 en « ? »\n";
  }
  return f;
}

void* CanevasPdf::police_hpdf(PolicePdf p) {
  const int i = static_cast<int>(p);
  if (!polices_[i] && doc_) {
    polices_[i] = charger_police_integree(p);
    polices_utf8_[i] = polices_[i] != nullptr;
    if (!polices_[i]) polices_[i] = HPDF_GetFont(doc(doc_), nom_police(p), "WinAnsiEncoding");
    if (!polices_[i]) verifier(statut_ou(doc_, HPDF_INVALID_FONTDEF_DATA), "police");
  }
  return polices_[i];
}

std::string CanevasPdf::octets_du_texte(PolicePdf p, std::string_view texte_utf8) const {
  return polices_utf8_[static_cast<int>(p)] ? vers_utf8_imprimable(texte_utf8) : vers_cp1252(texte_utf8);
}

void CanevasPdf::setFont(PolicePdf p, double taille) {
  etat_.police = p;
  etat_.taille = taille;
}

double CanevasPdf::stringWidth(std::string_view texte, PolicePdf p, double taille) {
  HPDF_Font f = static_cast<HPDF_Font>(police_hpdf(p));
  if (!f) return 0;
  const std::string octets = octets_du_texte(p, texte);
  if (octets.empty()) return 0;
  const HPDF_TextWidth w =
      HPDF_Font_TextWidth(f, reinterpret_cast<const HPDF_BYTE*>(octets.data()), static_cast<HPDF_UINT>(octets.size()));
  return static_cast<double>(w.width) * taille / 1000.0;
}

void CanevasPdf::texte(double x, double y, std::string_view texte_utf8, int alignement) {
  if (texte_utf8.empty() || !page_prete()) return;
  HPDF_Font f = static_cast<HPDF_Font>(police_hpdf(etat_.police));
  if (!f) return;
  const std::string octets = octets_du_texte(etat_.police, texte_utf8);
  if (octets.empty()) return;
  appliquer_couleurs_et_trait();
  HPDF_Page p = page(page_);
  double depart = x;
  if (alignement != 0) {
    const HPDF_TextWidth w = HPDF_Font_TextWidth(f, reinterpret_cast<const HPDF_BYTE*>(octets.data()),
                                                 static_cast<HPDF_UINT>(octets.size()));
    const double largeur = static_cast<double>(w.width) * etat_.taille / 1000.0;
    depart = alignement > 0 ? x - largeur : x - largeur / 2;
  }
  if (!verifier(HPDF_Page_BeginText(p), "début de texte")) return;
  const std::pair<PolicePdf, double> voulue{etat_.police, etat_.taille};
  if (!police_appliquee_ || *police_appliquee_ != voulue) {
    if (verifier(HPDF_Page_SetFontAndSize(p, f, static_cast<HPDF_REAL>(etat_.taille)), "police du texte")) {
      police_appliquee_ = voulue;
    }
  }
  verifier(HPDF_Page_TextOut(p, static_cast<HPDF_REAL>(depart), static_cast<HPDF_REAL>(y), octets.c_str()), "texte");
  verifier(HPDF_Page_EndText(p), "fin de texte");
}

void CanevasPdf::drawString(double x, double y, std::string_view t) { texte(x, y, t, 0); }
void CanevasPdf::drawRightString(double x, double y, std::string_view t) { texte(x, y, t, 1); }
void CanevasPdf::drawCentredString(double x, double y, std::string_view t) { texte(x, y, t, -1); }

CanevasPdf::Couleur CanevasPdf::lire_hex(std::string_view hex) {
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  if (hex.size() != 6) return {};
  unsigned valeurs[3];
  for (int i = 0; i < 3; ++i) {
    unsigned v = 0;
    for (int k = 0; k < 2; ++k) {
      const char c = hex[static_cast<std::size_t>(2 * i + k)];
      int chiffre = -1;
      if (c >= '0' && c <= '9') chiffre = c - '0';
      else if (c >= 'a' && c <= 'f') chiffre = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') chiffre = c - 'A' + 10;
      if (chiffre < 0) return {};
      v = v * 16 + static_cast<unsigned>(chiffre);
    }
    valeurs[i] = v;
  }
  return {valeurs[0] / 255.0, valeurs[1] / 255.0, valeurs[2] / 255.0};
}

void CanevasPdf::setFillColor(std::string_view hex) { etat_.remplissage = lire_hex(hex); }
void CanevasPdf::setStrokeColor(std::string_view hex) { etat_.trait = lire_hex(hex); }
void CanevasPdf::setFillGray(double g) { etat_.remplissage = {g, g, g}; }
void CanevasPdf::setStrokeGray(double g) { etat_.trait = {g, g, g}; }
void CanevasPdf::setLineWidth(double l) { etat_.epaisseur = l; }

void CanevasPdf::line(double x1, double y1, double x2, double y2) {
  if (!page_prete()) return;
  appliquer_couleurs_et_trait();
  HPDF_Page p = page(page_);
  verifier(HPDF_Page_MoveTo(p, static_cast<HPDF_REAL>(x1), static_cast<HPDF_REAL>(y1)), "ligne");
  verifier(HPDF_Page_LineTo(p, static_cast<HPDF_REAL>(x2), static_cast<HPDF_REAL>(y2)), "ligne");
  verifier(HPDF_Page_Stroke(p), "ligne");
}

namespace {
HPDF_STATUS peindre(HPDF_Page p, bool trait, bool remplir) {
  if (trait && remplir) return HPDF_Page_FillStroke(p);
  if (remplir) return HPDF_Page_Fill(p);
  if (trait) return HPDF_Page_Stroke(p);
  return HPDF_Page_EndPath(p);
}
}  // namespace

void CanevasPdf::rect(double x, double y, double l, double h, bool trait, bool remplir) {
  if (!page_prete()) return;
  appliquer_couleurs_et_trait();
  HPDF_Page p = page(page_);
  verifier(HPDF_Page_Rectangle(p, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y), static_cast<HPDF_REAL>(l),
                               static_cast<HPDF_REAL>(h)),
           "rectangle");
  verifier(peindre(p, trait, remplir), "rectangle");
}

void CanevasPdf::circle(double x, double y, double r, bool trait, bool remplir) {
  if (!page_prete()) return;
  appliquer_couleurs_et_trait();
  HPDF_Page p = page(page_);
  verifier(HPDF_Page_Circle(p, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y), static_cast<HPDF_REAL>(r)), "cercle");
  verifier(peindre(p, trait, remplir), "cercle");
}

// The state is ours, not the page's: restoring re-applies it lazily, so that a save made before a
// page exists (a footer drawn first) still restores correctly.
void CanevasPdf::saveState() { pile_.push_back(etat_); }

void CanevasPdf::restoreState() {
  if (pile_.empty()) return;
  etat_ = pile_.back();
  pile_.pop_back();
}

void CanevasPdf::showPage() {
  page_ = nullptr;
  etat_ = Etat{};
  pile_.clear();
}

bool CanevasPdf::save(const std::filesystem::path& cible, std::string* erreur) {
  const auto refus = [&](std::string raison) {
    if (erreur) *erreur = std::move(raison);
    return false;
  };
  if (erreur_) return refus(*erreur_);
  if (!doc_) return refus("document PDF absent");
  if (pages_ == 0 && !page_prete()) return refus(erreur_.value_or("page impossible à créer"));
  if (!verifier(HPDF_SaveToStream(doc(doc_)), "enregistrement")) return refus(*erreur_);
  std::string octets;
  octets.reserve(HPDF_GetStreamSize(doc(doc_)));
  HPDF_BYTE tampon[65536];
  for (;;) {
    HPDF_UINT32 lus = sizeof tampon;
    const HPDF_STATUS s = HPDF_ReadFromStream(doc(doc_), tampon, &lus);
    octets.append(reinterpret_cast<const char*>(tampon), lus);
    if (s == HPDF_STREAM_EOF) {
      HPDF_ResetError(doc(doc_));
      break;
    }
    if (!verifier(s, "lecture du flux")) return refus(*erreur_);
  }
  HPDF_ResetStream(doc(doc_));
  if (erreur_) return refus(*erreur_);
  if (octets.empty()) return refus("document PDF vide");
  std::string raison;
  if (cible.has_parent_path() && !creer_dossier(cible.parent_path(), &raison)) {
    return refus(vers_utf8(cible.parent_path()) + " : " + raison);
  }
  return remplacer_par_fichier_temporaire(cible, octets, erreur);
}

}  // namespace korvalis
