#pragma once
// A small drawing canvas over libharu, with the vocabulary every PDF of the program is written in:
// origin at the bottom left, points as units, three fonts, left / right / centred text, lines,
// rectangles, circles, colours as "#rrggbb" or grey levels, save and restore of the drawing state,
// A4 pages in portrait or landscape.
//
// The fonts are Liberation Sans (Regular, Bold, Italic: Helvetica's metrics, so every layout keeps
// its numbers), embedded from the shipped resources with UTF-8 text, so that "Łukasz", "Şahin",
// "Nguyễn" or a Cyrillic name print as written. A font file that cannot be loaded falls back, with a
// console line, to the standard Helvetica of the same style (not embedded, WinAnsiEncoding), whose
// text is converted to CP1252 as vers_cp1252 says.
//
// A page is created when something is first drawn on it, so that ending a page and then saving
// never leaves an empty page at the end. Every libharu call is checked; the first error is kept and
// the document then counts as failed: save() refuses it.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvalis {

class CheminEtroit;

enum class PolicePdf { Helvetica, HelveticaGras, HelveticaOblique };

// The shipped font files, relative to the resource folder (repertoire_ressources), in the order of
// PolicePdf.
inline constexpr const char* FICHIERS_POLICES[3] = {"polices/LiberationSans-Regular.ttf",
                                                    "polices/LiberationSans-Bold.ttf",
                                                    "polices/LiberationSans-Italic.ttf"};

enum class OrientationPage { Portrait, Paysage };

// A4 in points.
inline constexpr double A4_PETIT_COTE = 595.276;
inline constexpr double A4_GRAND_COTE = 841.89;

// UTF-8 → CP1252 (the bytes WinAnsiEncoding shows), after canonical composition so that a letter
// followed by a combining accent prints as one accented letter. "…", "œ", "€" and the typographic
// quotes are kept; any other character outside CP1252, and every control character, becomes "?".
std::string vers_cp1252(std::string_view utf8);

class CanevasPdf {
 public:
  explicit CanevasPdf(OrientationPage orientation = OrientationPage::Paysage);
  // Pages of any size, in points.
  CanevasPdf(double largeur, double hauteur);
  ~CanevasPdf();
  CanevasPdf(const CanevasPdf&) = delete;
  CanevasPdf& operator=(const CanevasPdf&) = delete;

  double largeur() const { return largeur_; }
  double hauteur() const { return hauteur_; }

  void setFont(PolicePdf police, double taille);
  PolicePdf police() const { return etat_.police; }
  double taille_police() const { return etat_.taille; }
  // Width of the text as it will be drawn (in the embedded font, or converted to CP1252 in the
  // standard one), in points.
  double stringWidth(std::string_view texte, PolicePdf police, double taille);

  void drawString(double x, double y, std::string_view texte);
  void drawRightString(double x, double y, std::string_view texte);
  void drawCentredString(double x, double y, std::string_view texte);

  // "#rrggbb" (or "rrggbb"); an unreadable colour is black.
  void setFillColor(std::string_view hex);
  void setStrokeColor(std::string_view hex);
  void setFillGray(double gris);
  void setStrokeGray(double gris);
  void setLineWidth(double largeur);

  void line(double x1, double y1, double x2, double y2);
  void rect(double x, double y, double largeur, double hauteur, bool trait = true, bool remplir = false);
  void circle(double x, double y, double rayon, bool trait = true, bool remplir = false);

  void saveState();
  void restoreState();

  // Ends the current page; the next drawing starts a new one with the default state (black,
  // Helvetica 12, lines 1 pt). Ending a page that was never drawn on does nothing.
  void showPage();

  int nombre_pages() const { return pages_; }

  // Writes the whole document to a temporary file beside `cible` (its folder created when missing),
  // then renames it over `cible`.
  // False, with the reason, when the document holds an error or any step fails; the earlier file at
  // `cible` is then left as it was.
  bool save(const std::filesystem::path& cible, std::string* erreur = nullptr);

  // The first error met, if any.
  const std::optional<std::string>& erreur() const { return erreur_; }

  // Called by libharu's error handler.
  void noter_erreur(unsigned long code, unsigned long detail);

 private:
  struct Couleur {
    double r = 0, g = 0, b = 0;
    bool operator==(const Couleur&) const = default;
  };
  struct Etat {
    PolicePdf police = PolicePdf::Helvetica;
    double taille = 12;
    Couleur remplissage;
    Couleur trait;
    double epaisseur = 1;
  };

  bool verifier(unsigned long statut, const char* operation);
  bool page_prete();
  void appliquer_couleurs_et_trait();
  void* police_hpdf(PolicePdf police);
  void* charger_police_integree(PolicePdf police);
  std::string octets_du_texte(PolicePdf police, std::string_view texte_utf8) const;
  void texte(double x, double y, std::string_view texte_utf8, int alignement);
  static Couleur lire_hex(std::string_view hex);

  void* doc_ = nullptr;
  void* page_ = nullptr;
  double largeur_ = 0;
  double hauteur_ = 0;
  int pages_ = 0;
  Etat etat_;
  std::optional<Etat> applique_;  // what the current page was last told
  std::optional<std::pair<PolicePdf, double>> police_appliquee_;
  std::vector<Etat> pile_;
  void* polices_[3] = {nullptr, nullptr, nullptr};
  bool polices_utf8_[3] = {false, false, false};  // embedded font, text passed as UTF-8
  bool chargement_police_ = false;                 // a font file being tried: its errors are not the document's
  // libharu reads an embedded font's file again when it saves: the paths it was given stay valid
  // until the document is freed.
  std::vector<std::unique_ptr<CheminEtroit>> fichiers_polices_;
  std::optional<std::string> erreur_;
  bool operation_notee_ = false;
};

}  // namespace korvalis
