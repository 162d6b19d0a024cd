/*
 * Turns one snapshot of a competition into a static set of HTML pages with a style sheet, and puts
 * it on disk as a folder and a zip archive beside it. Control runs from the export functions at
 * the end to ecrire_site_resultats, which has Site build the pages in memory before a file is
 * touched. Site's constructor settles file names, podiums and club groups first, because the page
 * builders look them up to link to one another. Folder and archive are written under temporary
 * names and renamed into place once both are complete.
 */
#include "direct/site_resultats.h"

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iostream>
#include <set>

#include "base/texte.h"
#include "base/utils_paths.h"
#include "bracket/geometrie_tableau.h"
#include "bracket/podium.h"
#include "bracket/slots.h"
#include "bracket/tete_de_serie.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

// The live pages' look, for a page read from the disk or a plain host: dark, readable on a phone;
// a bracket too wide for the screen scrolls sideways rather than shrinking its names.
constexpr const char* FEUILLE_STYLE = R"css(* { box-sizing: border-box; }
body { margin: 0; font-family: "Liberation Sans", Arial, sans-serif; background: #0d1117; color: #eaf6ff; line-height: 1.35; }
header, main, footer { padding: 0.6rem 1rem; max-width: 70rem; margin: 0 auto; }
h1 { margin: 0.3rem 0; font-size: 1.6rem; overflow-wrap: anywhere; }
h2 { font-size: 1.15rem; color: #d7c08a; margin: 1.2rem 0 0.4rem; }
h3 { font-size: 1rem; color: #d7c08a; margin: 0.8rem 0 0.2rem; }
a { color: #9edcff; }
.fil { margin: 0; font-size: 0.9rem; }
.sous-titre, .petit { color: #9aa7b0; }
.sous-titre { margin: 0.2rem 0 0; }
main > section:first-child > h2 { margin-top: 0.4rem; }
.petit { font-size: 0.9rem; }
footer { color: #9aa7b0; font-size: 0.85rem; border-top: 1px solid #21262d; margin-top: 1.5rem; }
.liste { list-style: none; padding: 0; margin: 0; }
.liste li { padding: 0.35rem 0; border-bottom: 1px solid #21262d; overflow-wrap: anywhere; }
.liste .petit { display: block; }
.colonnes { columns: 16rem; column-gap: 1.5rem; }
.colonnes li { break-inside: avoid; }
.resultats { list-style: none; padding: 0; margin: 0.3rem 0; }
.resultats li { padding: 0.25rem 0; border-bottom: 1px solid #21262d; overflow-wrap: anywhere; }
.resultats li.fait { color: #7ee787; }
.resultats .methode { color: #ffd866; }
.marches { list-style: none; padding: 0; margin: 0; display: grid; gap: 0.4rem; max-width: 40rem; }
.marche { display: grid; grid-template-columns: 3rem 1fr; column-gap: 0.6rem; background: #161b22;
          border: 1px solid #30363d; border-left: 0.5rem solid; border-radius: 0.4rem; padding: 0.4rem 0.6rem; }
.marche .rang { grid-row: span 2; font-size: 1.4rem; font-weight: bold; align-self: center; }
.marche .nom { font-weight: bold; font-size: 1.15rem; overflow-wrap: anywhere; }
.marche .club { color: #9aa7b0; overflow-wrap: anywhere; }
.marche.or { border-left-color: #f1c40f; }
.marche.argent { border-left-color: #c0c7cf; }
.marche.bronze { border-left-color: #cd7f32; }
table.medailles { border-collapse: collapse; width: 100%; max-width: 40rem; }
.medailles th, .medailles td { padding: 0.35rem 0.5rem; border-bottom: 1px solid #21262d; text-align: right; }
.medailles th.club, .medailles thead th:first-child { text-align: left; font-weight: normal; overflow-wrap: anywhere; }
.medailles td.or { color: #f1c40f; font-weight: bold; }
.medailles td.argent { color: #c0c7cf; font-weight: bold; }
.medailles td.bronze { color: #e0a060; font-weight: bold; }
.medailles td.zero { color: #6e7681; font-weight: normal; }
.bracket { margin: 1.2rem 0 1.5rem; }
.defile { overflow-x: auto; border-radius: 0.3rem; background: white; }
.arbre { display: block; width: 100%; height: auto; background: white; }
/* Below a desktop's width a bracket keeps its drawn size and scrolls sideways: shrunk to a phone's
   width its names would be under 5 px. */
@media (max-width: 59.99rem) { .arbre { min-width: var(--largeur); } }
.nom-boite { font: bold 10px "Liberation Sans", Arial, sans-serif; fill: #000; }
.club-boite { font: 8px "Liberation Sans", Arial, sans-serif; fill: #3f4a50; }
.numero-cercle { font: bold 9px "Liberation Sans", Arial, sans-serif; fill: #000; }
.vaincu text { fill: #9aa7b0; text-decoration: line-through; }
.combattant { background: #161b22; border: 1px solid #30363d; border-radius: 0.4rem; padding: 0.5rem 0.7rem; margin: 0.5rem 0; }
.combattant h3 { margin: 0 0 0.2rem; color: #eaf6ff; overflow-wrap: anywhere; }
.combattant p { margin: 0.3rem 0 0; }
.combattant .resultats { margin: 0.1rem 0 0.2rem; }
.combattant .resultats li:last-child { border-bottom: none; }
.medaille { font-weight: bold; }
.medaille.or { color: #f1c40f; }
.medaille.argent { color: #c0c7cf; }
.medaille.bronze { color: #e0a060; }
@media print {
  body { background: white; color: black; }
  a { color: black; }
  .marche, .combattant { background: white; }
}
)css";

// Counts the reduced name alone, which is plain ASCII. The prefix, the number of a duplicate and
// the extension come on top, so a whole file name can run longer.
constexpr std::size_t LONGUEUR_NOM_FICHIER = 60;

std::string reel(double v) {
  // The shortest text that reads back as the same double takes at most 24 characters, so it fits
  // in 32 and the error code isn't looked at. to_chars writes no terminator: the end of the text
  // is r.ptr.
  char tampon[32];
  const auto r = std::to_chars(tampon, tampon + sizeof tampon, v);  // never the locale's comma
  return std::string(tampon, r.ptr);
}

// The trim drops the lone space left when either part of the name is empty.
std::string nom_complet(const CombattantPublic& c) {
  return nom_avec_tete_de_serie(trim(majuscules(c.nom) + " " + c.prenom), c.tete_de_serie);
}

// Sort key for fights: H, Q, D, then F. A level whose letter is none of these gets -1 and so comes
// before the known rounds.
int rang_tour(const std::string& niveau) {
  switch (lettre_slot(niveau)) {
    case 'H': return 0;
    case 'Q': return 1;
    case 'D': return 2;
    case 'F': return 3;
    default: return -1;
  }
}

// The characters of a text (code points), as raccourcir counts them.
double caracteres(std::string_view texte) {
  // lire_point_de_code moves i past one character, so the loop header only counts. The count is a
  // double because it gets multiplied by a width in pixels.
  double n = 0;
  for (std::size_t i = 0; i < texte.size(); ++n) lire_point_de_code(texte, i);
  return n;
}

// A text cut to about `largeur` pixels of the drawing's font (`pixels` the width of an average
// character), with "…" when cut: no measure of the real font is at hand when the page is written.
std::string raccourcir(const std::string& texte, int largeur, double pixels) {
  // At least one character is allowed, however narrow the box. For 100 px at 5.6 px a character,
  // 100 / 5.6 = 17.86 gives 17: a text of 18 or more keeps its first 16 and the "…" takes the
  // seventeenth place.
  const std::size_t max = static_cast<std::size_t>(std::max(1.0, largeur / pixels));
  std::vector<std::size_t> debuts;
  for (std::size_t i = 0; i < texte.size();) {
    debuts.push_back(i);
    lire_point_de_code(texte, i);
  }
  if (debuts.size() <= max) return texte;
  // debuts holds the byte where each character starts, so the cut can't fall inside a multi-byte
  // one. The trim avoids a space before the "…".
  return trim(texte.substr(0, debuts[max - 1])) + "…";
}

// The site's reading of the snapshot: who is who, each category's podium and the pages' file names.
class Site {
 public:
  // Fills the lookup tables that the const methods below rely on. The order matters: the file
  // names of the clubs need the spelling chosen for each, which needs all the fighters counted
  // first.
  explicit Site(const InstantaneDirect& i) : i_(i) {
    std::set<std::string> pris = {"index.html", "style.css"};
    // Two names can reduce to the same file name, so a later one gets a number: club-x.html, then
    // club-x-2.html, then club-x-3.html. pris starts with the two fixed files so that nothing can
    // take their place. Who gets the bare name depends on the order of the calls.
    auto attribuer = [&](const std::string& prefixe, const std::string& nom) {
      const std::string base = prefixe + nom_fichier_sur(nom);
      std::string f = base + ".html";
      for (int k = 2; pris.contains(f); ++k) f = base + "-" + std::to_string(k) + ".html";
      pris.insert(f);
      return f;
    };
    for (const auto& cat : i_.categories) {
      fichiers_categories_[cat.nom] = attribuer("categorie-", cat.nom);
      // The podium is worked out once, from the category's fights in all its brackets. The home
      // page, the category page and the medals of the clubs then read the same result.
      std::vector<CombatPodium> combats;
      for (const auto& c : i_.combats) {
        if (c.categorie == cat.nom) combats.push_back({c.cible, c.niveau, c.rouge, c.bleu, c.vainqueur});
      }
      podiums_[cat.nom] = calculer_podium(combats);
    }
    // Clubs told apart by their key; shown under the spelling met most often (the first in order on a tie).
    std::map<std::string, std::map<std::string, int>> orthographes;
    for (const auto& [id, c] : i_.combattants) {
      // A fighter whose club gives an empty key is in no club's list, and lien_club finds no page
      // to link to.
      const std::string cle = cle_club(c.club);
      if (cle.empty()) continue;
      ++orthographes[cle][c.club];
      membres_[cle].push_back(id);
    }
    for (const auto& [cle, o] : orthographes) {
      const auto m = std::max_element(o.begin(), o.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
      noms_clubs_[cle] = m->first;
    }
    std::vector<std::string> cles;
    for (const auto& [cle, nom] : noms_clubs_) cles.push_back(cle);
    // The file is named after the spelling kept, not after the key, while the maps stay indexed by
    // the key.
    for (const auto& cle : cles) fichiers_clubs_[cle] = attribuer("club-", noms_clubs_[cle]);
    for (auto& [cle, ids] : membres_) {
      // Compares search keys rather than the raw names, so capitals and accents don't scatter the
      // list. Fighters with equal keys stay in the order the snapshot gave them.
      std::stable_sort(ids.begin(), ids.end(), [&](long long a, long long b) {
        return cle_recherche(nom_complet(i_.combattants.at(a))) < cle_recherche(nom_complet(i_.combattants.at(b)));
      });
    }
  }

  // Builds the whole site in memory: home page, style sheet, categories as the snapshot lists
  // them, clubs by key. The at() lookups can't miss, since the constructor made an entry for each
  // category and club walked through here.
  std::vector<PageSite> pages() const {
    std::vector<PageSite> p;
    p.push_back({"index.html", i_.nom.empty() ? "Résultats" : i_.nom, accueil()});
    p.push_back({"style.css", "", FEUILLE_STYLE});
    for (const auto& cat : i_.categories) p.push_back({fichiers_categories_.at(cat.nom), cat.nom, categorie(cat)});
    for (const auto& [cle, nom] : noms_clubs_) p.push_back({fichiers_clubs_.at(cle), nom, club(cle)});
    return p;
  }

 private:
  // No id and an id the snapshot doesn't know both give an empty string. ligne_combat counts on
  // this to show a dash for a missing loser.
  std::string nom_de(const std::optional<long long>& id) const {
    const auto it = id ? i_.combattants.find(*id) : i_.combattants.end();
    return it == i_.combattants.end() ? std::string() : nom_complet(it->second);
  }

  // The fighter's club as a link to its page.
  std::string lien_club(const std::string& club) const {
    // The lookup goes by key, so the different spellings of a club lead to one page, while the
    // text shown keeps the spelling it was given.
    const auto it = fichiers_clubs_.find(cle_club(club));
    if (it == fichiers_clubs_.end()) return echapper_html(club);
    return "<a href=\"" + echapper_html(it->second) + "\">" + echapper_html(club) + "</a>";
  }

  // Categories are matched by their exact name, with no folding as for clubs. An unknown one is
  // shown as plain text.
  std::string lien_categorie(const std::string& nom) const {
    const auto it = fichiers_categories_.find(nom);
    if (it == fichiers_categories_.end()) return echapper_html(nom);
    return "<a href=\"" + echapper_html(it->second) + "\">" + echapper_html(nom) + "</a>";
  }

  // Wraps a body in the shared head, header and footer. titre and sous_titre are escaped here and
  // must come in raw; corps goes in as it stands, so its builder has to escape the names it
  // contains. accueil leaves out the links to the home page, which would point to the page itself.
  std::string page(const std::string& titre, const std::string& sous_titre, const std::string& corps, bool accueil) const {
    const std::string evenement = i_.nom.empty() ? "Résultats" : i_.nom;
    std::string h = "<!DOCTYPE html>\n<html lang=\"fr\">\n<head>\n<meta charset=\"utf-8\">\n"
                    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    h += echapper_html(accueil ? evenement + " — Résultats" : titre + " — " + evenement);
    h += "</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n</head>\n<body>\n<header>\n";
    if (!accueil) h += "<p class=\"fil\"><a href=\"index.html\">Accueil</a> · " + echapper_html(evenement) + "</p>\n";
    h += "<h1>" + echapper_html(titre) + "</h1>\n";
    if (!sous_titre.empty()) h += "<p class=\"sous-titre\">" + echapper_html(sous_titre) + "</p>\n";
    h += "</header>\n<main>\n" + corps + "</main>\n<footer>";
    if (!accueil) h += "<a href=\"index.html\">Accueil</a> · ";
    h += "Résultats publiés avec KORVALIS</footer>\n</body>\n</html>\n";
    return h;
  }

  std::string accueil() const {
    std::vector<std::string> quand;
    if (!i_.date.empty()) quand.push_back(i_.date);
    if (!i_.lieu.empty()) quand.push_back(i_.lieu);
    std::string sous_titre;
    for (const auto& q : quand) sous_titre += (sous_titre.empty() ? "" : " · ") + q;
    std::string c;
    const auto lignes = tableau_medailles(medailles());
    // With no line to show, the whole section goes, heading included.
    if (!lignes.empty()) {
      c += "<section id=\"medailles\">\n<h2>Médailles par club</h2>\n<table class=\"medailles\">\n"
           "<thead><tr><th scope=\"col\">Club</th><th scope=\"col\">Or</th><th scope=\"col\">Argent</th>"
           "<th scope=\"col\">Bronze</th></tr></thead>\n<tbody>\n";
      for (const auto& l : lignes) {
        c += "<tr><th class=\"club\" scope=\"row\">" + lien_club(l.club) + "</th>";
        for (const auto& [n, classe] : {std::pair{l.or_, "or"}, std::pair{l.argent, "argent"}, std::pair{l.bronze, "bronze"}}) {
          // A count of 0 adds a second class, "or zero" for instance, which greys the cell. Its
          // rule is as specific as those of the medal colours and wins only because it stands
          // after them in the style sheet.
          c += std::string("<td class=\"") + classe + (n ? "" : " zero") + "\">" + std::to_string(n) + "</td>";
        }
        c += "</tr>\n";
      }
      c += "</tbody>\n</table>\n</section>\n";
    }
    c += "<section id=\"categories\">\n<h2>Catégories</h2>\n";
    if (i_.categories.empty()) c += "<p class=\"petit\">Aucune catégorie n'a de combat.</p>\n";
    else c += "<ul class=\"liste\">\n";
    for (const auto& cat : i_.categories) {
      const auto& p = podiums_.at(cat.nom);
      c += "<li>" + lien_categorie(cat.nom) + "<span class=\"petit\">" + std::to_string(cat.nb_combattants) +
           (cat.nb_combattants > 1 ? " combattants" : " combattant");
      if (p.decide()) c += " · vainqueur : " + echapper_html(nom_de(p.premier));
      else c += " · non terminée";
      c += "</span></li>\n";
    }
    if (!i_.categories.empty()) c += "</ul>\n";
    c += "</section>\n";
    if (!noms_clubs_.empty()) {
      c += "<section id=\"clubs\">\n<h2>Clubs</h2>\n<ul class=\"liste colonnes\">\n";
      for (const auto& [cle, nom] : noms_clubs_) {
        c += "<li><a href=\"" + echapper_html(fichiers_clubs_.at(cle)) + "\">" + echapper_html(nom) + "</a></li>\n";
      }
      c += "</ul>\n</section>\n";
    }
    return page(i_.nom.empty() ? "Résultats" : i_.nom, sous_titre, c, true);
  }

  // Lists one entry per medal, the fighter's club with the place 1, 2 or 3. A category that isn't
  // decided gives none, and an id the snapshot doesn't know is passed over.
  std::vector<MedailleClub> medailles() const {
    std::vector<MedailleClub> m;
    auto ajouter = [&](const std::optional<long long>& id, int rang) {
      const auto it = id ? i_.combattants.find(*id) : i_.combattants.end();
      if (it != i_.combattants.end()) m.push_back({it->second.club, rang});
    };
    for (const auto& cat : i_.categories) {
      const Podium& p = podiums_.at(cat.nom);
      if (!p.decide()) continue;
      ajouter(p.premier, 1);
      ajouter(p.deuxieme, 2);
      for (long long id : p.troisiemes) ajouter(id, 3);
    }
    return m;
  }

  // 1, 2, 3 or 0: the fighter's place on the category's podium.
  int rang(const std::string& categorie, long long id) const {
    const auto it = podiums_.find(categorie);
    if (it == podiums_.end() || !it->second.decide()) return 0;
    const Podium& p = it->second;
    // An empty optional is never equal to an id, so a podium without a second place needs no test
    // of its own.
    if (p.premier == id) return 1;
    if (p.deuxieme == id) return 2;
    return std::find(p.troisiemes.begin(), p.troisiemes.end(), id) != p.troisiemes.end() ? 3 : 0;
  }

  // What waits in an empty corner: the winner of the fight that fills it, or nobody known yet.
  std::string attente(const CombatDirect& c, const std::optional<std::string>& slot) const {
    for (const auto& autre : i_.combats) {
      // slot is tested first because reading an empty optional is undefined. The fight looked for
      // is another one of the same category and bracket whose winner goes to this corner. It must
      // also have a number, or there would be nothing to name it by.
      if (slot && autre.categorie == c.categorie && autre.cible == c.cible && autre.id != c.id &&
          destination_vainqueur(autre.niveau) == *slot && autre.numero > 0) {
        return "vainqueur du combat " + std::to_string(autre.numero);
      }
    }
    return "à déterminer";
  }

  // Returns HTML with the names already escaped and no list item around it, since the category and
  // club pages each add their own. A fight with a winner reads "X bat Y"; one without shows both
  // corners, with attente filling in for an empty one.
  std::string ligne_combat(const CombatDirect& c) const {
    std::string t = c.numero > 0 ? "Combat " + std::to_string(c.numero) : std::string("Combat sans numéro");
    t += " : ";
    if (c.vainqueur) {
      // Blue lost if red won, otherwise red did. The loser may be an empty corner, hence the dash.
      const auto perdant = c.vainqueur == c.rouge ? c.bleu : c.rouge;
      const std::string p = nom_de(perdant);
      t += "<strong>" + echapper_html(nom_de(c.vainqueur)) + "</strong> bat " + (p.empty() ? "—" : echapper_html(p));
      if (!c.methode.empty()) t += " <span class=\"methode\">(" + echapper_html(c.methode) + ")</span>";
    } else {
      const std::string r = c.rouge ? nom_de(c.rouge) : attente(c, slot_rouge_du_niveau(c.niveau));
      const std::string b = c.bleu ? nom_de(c.bleu) : attente(c, slot_bleu_du_niveau(c.niveau));
      t += echapper_html(r) + " contre " + echapper_html(b) + " (non disputé)";
    }
    return t;
  }

  // A place whose fighter isn't in the snapshot is skipped rather than shown blank. Each third
  // place gets a step of its own with the same rank.
  std::string podium_html(const Podium& p) const {
    std::string h = "<ol class=\"marches\">\n";
    auto marche = [&](const char* rang, const char* classe, long long id) {
      const auto it = i_.combattants.find(id);
      if (it == i_.combattants.end()) return;
      h += std::string("<li class=\"marche ") + classe + "\"><span class=\"rang\">" + rang + "</span><span class=\"nom\">" +
           echapper_html(nom_complet(it->second)) + "</span><span class=\"club\">" + lien_club(it->second.club) +
           "</span></li>\n";
    };
    if (p.premier) marche("1er", "or", *p.premier);
    if (p.deuxieme) marche("2e", "argent", *p.deuxieme);
    for (long long id : p.troisiemes) marche("3e", "bronze", id);
    return h + "</ol>\n";
  }

  // The bracket as the live pages draw it, written once here: lines, boxes (a loser's greyed), the
  // fight numbers in their circles.
  std::string dessin(const CategorieDirect& cat, const BracketDirect& b, const PlanDessin& plan) const {
    const VueDessin vue = vue_dessin(plan);
    const int w = vue.largeur, h = vue.hauteur;
    // The viewBox lets the drawing scale to the page. --largeur is read by the style sheet's
    // narrow-screen rule as the minimum width, and max-width stops the growth at one and a half
    // times the base size: 900 px for a width of 600.
    std::string s = "<div class=\"defile\"><svg class=\"arbre\" xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" viewBox=\"" +
                    std::to_string(vue.x) + " " + std::to_string(vue.y) + " " + std::to_string(w) + " " +
                    std::to_string(h) + "\" style=\"--largeur: " + std::to_string(w) + "px; max-width: " + std::to_string(w * 3 / 2) +
                    "px\">\n";
    s += "<title>" + echapper_html(trim(cat.nom + " " + b.suffixe)) + "</title>\n";
    // SVG paints in document order: the lines come first so that the white boxes and circles drawn
    // after them cover their ends.
    for (const auto& l : plan.connecteurs) {
      s += "<line x1=\"" + reel(l.x1) + "\" y1=\"" + reel(l.y1) + "\" x2=\"" + reel(l.x2) + "\" y2=\"" + reel(l.y2) +
           "\" stroke=\"" + COULEUR_CONNECTEUR + "\" stroke-width=\"2\"/>\n";
    }
    // Boxes of one round stand edge to edge in the largest brackets: each is drawn a little inside
    // its place so that neighbours keep a gap between them.
    const int retrait = 3;
    for (const auto& bo : plan.boites) {
      // A seeded fighter's mark stays whole: the name is what gets cut.
      const std::string nom_entier = nom_avec_tete_de_serie(bo.ligne_nom, bo.tete_de_serie);
      // Taking 8 px off the box leaves 4 px free on each side. The 5.6 and 4.3 px a character go
      // with the 10 px bold and 8 px fonts of the style sheet, and have to change with them.
      const std::string nom = bo.tete_de_serie == 0 ? raccourcir(bo.ligne_nom, bo.w - 8, 5.6)
                                                    : nom_avec_tete_de_serie(bo.ligne_nom, bo.tete_de_serie, bo.w - 8,
                                                                             [](std::string_view t) { return 5.6 * caracteres(t); });
      const std::string club = raccourcir(bo.ligne_club, bo.w - 8, 4.3);
      // A cut text is about the box's width: it is fitted to it exactly, whatever the font.
      auto ajuste = [&](const std::string& court, const std::string& long_) {
        return court == long_ ? std::string() : " textLength=\"" + std::to_string(bo.w - 8) + "\" lengthAdjust=\"spacingAndGlyphs\"";
      };
      s += std::string("<g") + (boite_vaincue(i_, cat, b, bo) ? " class=\"vaincu\"" : "") + ">";
      // If either line was cut, the group gets a title with the full text, which browsers show on
      // hovering.
      if (nom != nom_entier || club != bo.ligne_club) {
        s += "<title>" + echapper_html(trim(nom_entier + " — " + bo.ligne_club)) + "</title>";
      }
      s += "<rect x=\"" + std::to_string(bo.x) + "\" y=\"" + std::to_string(bo.y + retrait) + "\" width=\"" +
           std::to_string(bo.w) + "\" height=\"" + std::to_string(bo.h - 2 * retrait) + "\" fill=\"white\" stroke=\"" +
           echapper_html(bo.couleur) + "\" stroke-width=\"2\" rx=\"2\"/>";
      // Divided by 2.0 and not 2, so that an odd width keeps its half pixel: 101 puts the centre
      // 50.5 px from the left edge.
      const std::string cx = reel(bo.x + bo.w / 2.0);
      if (!nom.empty()) {
        // y is the baseline of the text, 16 px down for the name and 29 for the club, counted from
        // the box's place and not from the slightly smaller rectangle drawn in it.
        s += "<text x=\"" + cx + "\" y=\"" + std::to_string(bo.y + 16) + "\" text-anchor=\"middle\" class=\"nom-boite\"" + ajuste(nom, nom_entier) + ">" +
             echapper_html(nom) + "</text>";
      }
      if (!club.empty()) {
        s += "<text x=\"" + cx + "\" y=\"" + std::to_string(bo.y + 29) + "\" text-anchor=\"middle\" class=\"club-boite\"" + ajuste(club, bo.ligne_club) + ">" +
             echapper_html(club) + "</text>";
      }
      s += "</g>\n";
    }
    for (const auto& c : plan.cercles) {
      s += "<circle cx=\"" + reel(c.cx) + "\" cy=\"" + reel(c.cy) + "\" r=\"" + std::to_string(c.rayon) +
           "\" fill=\"white\" stroke=\"" + COULEUR_CERCLE + "\" stroke-width=\"2\"/>";
      // y is a baseline here too: 4 px below the centre brings the 9 px number to about the middle
      // of the circle.
      s += "<text x=\"" + reel(c.cx) + "\" y=\"" + reel(c.cy + 4) + "\" text-anchor=\"middle\" class=\"numero-cercle\">" +
           echapper_html(c.texte) + "</text>\n";
    }
    return s + "</svg></div>\n";
  }

  // Gives the podium, then one section per bracket: the drawing, or the plan's message in its
  // place, followed by the fights round by round. The fights are listed even when there is no
  // drawing.
  std::string categorie(const CategorieDirect& cat) const {
    std::string sous_titre = std::to_string(cat.nb_combattants) + (cat.nb_combattants > 1 ? " combattants" : " combattant");
    if (cat.cage) sous_titre += " · Aire " + std::to_string(*cat.cage);
    std::string c = "<section id=\"podium\">\n<h2>Podium</h2>\n";
    const Podium& p = podiums_.at(cat.nom);
    c += p.decide() ? podium_html(p) : "<p class=\"petit\">La finale n'a pas été disputée.</p>\n";
    c += "</section>\n";
    for (const auto& b : cat.brackets) {
      c += "<section class=\"bracket\">\n";
      const std::string titre = trim(b.suffixe);
      if (!titre.empty()) c += "<h2>" + echapper_html(titre) + "</h2>\n";
      // A canvas far larger than any bracket: the plan comes at its base size (scale 1).
      const PlanDessin plan = planifier_dessin(b.n, b.lecture, 100000, 100000, 1.0);
      if (plan.message) c += "<p class=\"petit\">" + echapper_html(plan.message->texte) + "</p>\n";
      else if (!plan.boites.empty()) c += dessin(cat, b, plan);
      // Holds pointers into the snapshot, which doesn't change while the pages are built, so
      // sorting moves no fight record.
      std::vector<const CombatDirect*> combats;
      for (const auto& f : i_.combats) {
        if (f.categorie == cat.nom && f.cible == b.cible) combats.push_back(&f);
      }
      // Round first, then number: fight 7 of Q, as (1, 7), comes before fight 3 of D, as (2, 3).
      // The headings below need this order, or the same round could appear twice.
      std::stable_sort(combats.begin(), combats.end(), [](const CombatDirect* x, const CombatDirect* y) {
        return std::pair(rang_tour(x->niveau), x->numero) < std::pair(rang_tour(y->niveau), y->numero);
      });
      std::string tour;
      for (const auto* f : combats) {
        const std::string t = libelle_tour(f->niveau);
        // A new label closes the list of the round before and opens the next. tour is empty until
        // the first list is open, which is why it's tested both here and after the loop, where the
        // last list is closed.
        if (t != tour) {
          if (!tour.empty()) c += "</ul>\n";
          c += "<h3>" + echapper_html(t) + "</h3>\n<ul class=\"resultats\">\n";
          tour = t;
        }
        c += std::string("<li") + (f->vainqueur ? " class=\"fait\"" : "") + ">" + ligne_combat(*f) + "</li>\n";
      }
      if (!tour.empty()) c += "</ul>\n";
      c += "</section>\n";
    }
    return page(cat.nom, sous_titre, c, false);
  }

  // Writes one card per member, in name order, with the fighter's categories and fights. Medals
  // are counted along the way, so the subtitle that sums them up is put together last although
  // it's shown at the top.
  std::string club(const std::string& cle) const {
    const auto& ids = membres_.at(cle);
    // Indexed by what rang returns, 0 to 3. Slot 0 takes the categories without a medal and isn't
    // shown.
    int compte[4] = {0, 0, 0, 0};
    std::string fiches;
    for (long long id : ids) {
      const auto& f = i_.combattants.at(id);
      fiches += "<article class=\"combattant\">\n<h3>" + echapper_html(nom_complet(f)) + "</h3>\n";
      std::vector<std::string> categories;
      for (const auto& c : i_.combats) {
        // A category is listed once, at the fighter's first fight in it. A member without a fight
        // gets a card with just the name.
        if ((c.rouge == id || c.bleu == id) && std::find(categories.begin(), categories.end(), c.categorie) == categories.end()) {
          categories.push_back(c.categorie);
        }
      }
      for (const auto& nom : categories) {
        const int r = rang(nom, id);
        ++compte[r];
        fiches += "<p>" + lien_categorie(nom);
        if (r == 1) fiches += " · <span class=\"medaille or\">1er, médaille d'or</span>";
        if (r == 2) fiches += " · <span class=\"medaille argent\">2e, médaille d'argent</span>";
        if (r == 3) fiches += " · <span class=\"medaille bronze\">3e, médaille de bronze</span>";
        fiches += "</p>\n<ul class=\"resultats\">\n";
        std::vector<const CombatDirect*> combats;
        for (const auto& c : i_.combats) {
          if (c.categorie == nom && (c.rouge == id || c.bleu == id)) combats.push_back(&c);
        }
        // The pool's fights, then those of the final between pools, each bracket round by round.
        auto cle = [](const CombatDirect* f) {
          // false sorts before true, which is what puts the fights of BRACKET_POOL ahead of the
          // others.
          return std::tuple(f->cible.bracket != BRACKET_POOL, f->cible.pool, rang_tour(f->niveau), f->numero);
        };
        std::stable_sort(combats.begin(), combats.end(), [&](const CombatDirect* x, const CombatDirect* y) { return cle(x) < cle(y); });
        for (const auto* c : combats) {
          fiches += std::string("<li") + (c->vainqueur ? " class=\"fait\"" : "") + ">" +
                    echapper_html(libelle_tour(c->niveau)) + " — " + ligne_combat(*c) + "</li>\n";
        }
        fiches += "</ul>\n";
      }
      fiches += "</article>\n";
    }
    std::string sous_titre = std::to_string(ids.size()) + (ids.size() > 1 ? " combattants" : " combattant");
    std::string bilan;
    // Counts of zero are left out: two gold and one bronze read "2 or, 1 bronze". If nothing is
    // left, the subtitle says so instead.
    for (const auto& [n, texte] : {std::pair{compte[1], " or"}, std::pair{compte[2], " argent"}, std::pair{compte[3], " bronze"}}) {
      if (n) bilan += (bilan.empty() ? "" : ", ") + std::to_string(n) + texte;
    }
    sous_titre += bilan.empty() ? " · aucune médaille" : " · médailles : " + bilan;
    return page(noms_clubs_.at(cle), sous_titre, "<section id=\"combattants\">\n<h2>Combattants</h2>\n" + fiches + "</section>\n", false);
  }

  // A reference, so the snapshot must outlive the Site. pages_site creates and uses the Site in a
  // single expression, while its caller's snapshot is alive.
  const InstantaneDirect& i_;
  std::map<std::string, std::string> fichiers_categories_;
  std::map<std::string, Podium> podiums_;
  std::map<std::string, std::string> noms_clubs_;       // by club key
  std::map<std::string, std::string> fichiers_clubs_;   // by club key
  std::map<std::string, std::vector<long long>> membres_;  // by club key, by name
};

// Removes what it names when it goes, unless released: a half-written folder or archive never stays.
class Nettoyage {
 public:
  explicit Nettoyage(fs::path p) : p_(std::move(p)) {}
  ~Nettoyage() {
    // An empty path means there's nothing to remove, which is how garder releases it.
    if (p_.empty()) return;
    // Errors go to ec and are dropped: a destructor must not throw, and this one may run while an
    // exception is already on its way.
    std::error_code ec;
    fs::remove_all(p_, ec);
  }
  // To be called after the rename has succeeded, when the temporary name has done its work.
  void garder() { p_.clear(); }

 private:
  fs::path p_;
};

// Binary mode keeps Windows from changing the line ends. One test at the end is enough: a failed
// open or write leaves the stream in error, and close brings out what fails when the buffer is
// flushed, such as a full disk.
bool ecrire(const fs::path& chemin, const std::string& contenu) {
  std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
  f.write(contenu.data(), static_cast<std::streamsize>(contenu.size()));
  f.close();
  return !f.fail();
}

// The archive holds the folder itself, so that it unpacks as one folder.
bool ecrire_archive(const fs::path& chemin, const std::string& dossier, const std::vector<PageSite>& pages, std::string& erreur) {
  int code = 0;
#if defined(_WIN32)
  // A Windows path is made of wide characters, which zip_open doesn't take, so the archive is
  // opened through a source. A successful opening takes the source over; after a failure it's
  // still ours to free.
  zip_t* z = nullptr;
  {
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* src = zip_source_win32w_create(chemin.c_str(), 0, -1, &e);
    if (src) {
      z = zip_open_from_source(src, ZIP_CREATE | ZIP_TRUNCATE, &e);
      if (!z) zip_source_free(src);
    }
    code = zip_error_code_zip(&e);
    zip_error_fini(&e);
  }
#else
  zip_t* z = zip_open(chemin.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
#endif
  // Either branch leaves a libzip error number in code. The text belongs to e, so it's copied into
  // erreur before e is released.
  if (!z) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    erreur = zip_error_strerror(&e);
    zip_error_fini(&e);
    return false;
  }
  for (const auto& p : pages) {
    // The final 0 leaves the buffer with the caller. libzip takes no copy and reads the text when
    // the archive is closed, so pages must stay alive and unchanged until then.
    zip_source_t* s = zip_source_buffer(z, p.contenu.data(), p.contenu.size(), 0);
    if (!s || zip_file_add(z, (dossier + "/" + p.fichier).c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      // An added source belongs to the archive, but one that couldn't be added must be freed here.
      // The message is read before zip_discard, which frees z.
      if (s) zip_source_free(s);
      erreur = zip_strerror(z);
      zip_discard(z);
      return false;
    }
  }
  // The archive is really written at this point, so a full disk shows up here and not while
  // adding. A failed close leaves z open, and zip_discard then frees it without writing.
  if (zip_close(z) != 0) {
    erreur = zip_strerror(z);
    zip_discard(z);
    return false;
  }
  return true;
}

}  // namespace

// Fit for text and for attributes in either kind of quote. Going byte by byte leaves UTF-8 intact,
// as the bytes of a multi-byte character are never one of these five. Each text must pass through
// once: a second pass would escape the ampersands of the first.
std::string echapper_html(std::string_view texte) {
  std::string s;
  s.reserve(texte.size());
  for (char c : texte) {
    switch (c) {
      case '&': s += "&amp;"; break;
      case '<': s += "&lt;"; break;
      case '>': s += "&gt;"; break;
      case '"': s += "&quot;"; break;
      case '\'': s += "&#39;"; break;
      default: s += c;
    }
  }
  return s;
}

// Keeps a to z and 0 to 9 and turns each run of other characters into one hyphen, with none at
// either end: the key "seniors -75 kg" gives "seniors-75-kg". Different names can give the same
// result, which Site's constructor tells apart with a number. A name with nothing to keep becomes
// "sans-nom".
std::string nom_fichier_sur(std::string_view nom) {
  const std::string cle = cle_recherche(utf8_assaini(nom));  // folded, accents dropped
  std::string s;
  for (char c : cle) {
    const bool garde = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (garde) s += c;
    else if (!s.empty() && s.back() != '-') s += '-';
    // The cut can leave a hyphen at the end, so the trimming has to come after the loop.
    if (s.size() >= LONGUEUR_NOM_FICHIER) break;
  }
  while (!s.empty() && s.back() == '-') s.pop_back();
  return s.empty() ? "sans-nom" : s;
}

std::vector<PageSite> pages_site(const InstantaneDirect& instantane) { return Site(instantane).pages(); }

fs::path dossier_site_propose(const fs::path& parent, const std::string& nom_competition) {
  return parent / ("resultats-" + nom_fichier_sur(nom_competition));
}

// A failure, std exceptions included, comes back as a result with ok false and a message. Until
// the renames begin, it leaves the folder and archive of an earlier export as they were.
ResultatExportSite ecrire_site_resultats(const InstantaneDirect& instantane, const fs::path& dossier) {
  ResultatExportSite r;
  r.dossier = dossier;
  r.archive = dossier;
  // Appended rather than set as the extension, so that a dot in the folder's name survives:
  // open.v2 gives open.v2.zip.
  r.archive += ".zip";
  // Empty when the path ends in a separator, which is refused below. The archive needs this name
  // for the folder it holds.
  const std::string nom = vers_utf8(dossier.filename());
  // Beside their targets, so that each rename stays within one disk.
  fs::path provisoire = dossier, archive_provisoire = r.archive, ancien = dossier;
  provisoire += ".en-cours";
  archive_provisoire += ".en-cours";
  ancien += ".ancien";
  // Fills r and returns a copy, so that each failure is a single return. It stands before the try
  // so that the handler can use it too.
  auto echec = [&](const std::string& message) {
    std::cerr << "⚠️ Export du site : " << message << '\n';
    r.ok = false;
    r.message = message;
    return r;
  };
  if (!instantane.lisible) return echec("lecture de la compétition impossible : " + instantane.erreur);
  if (nom.empty()) return echec("aucun dossier de destination");
  try {
    const auto pages = pages_site(instantane);
    std::error_code ec;
    // Clears what an interrupted run may have left under the temporary names: a stale page would
    // otherwise go into the new folder.
    fs::remove_all(provisoire, ec);
    fs::remove(archive_provisoire, ec);
    // From here on, leaving by a return or an exception removes both temporary items, unless
    // garder was called. After an exception they're gone before the handler reports it.
    Nettoyage nettoyer_dossier(provisoire), nettoyer_archive(archive_provisoire);
    fs::create_directories(provisoire);
    for (const auto& p : pages) {
      if (!ecrire(provisoire / p.fichier, p.contenu)) return echec("écriture de " + p.fichier + " impossible");
    }
    std::string erreur;
    if (!ecrire_archive(archive_provisoire, nom, pages, erreur)) return echec("écriture de l'archive impossible : " + erreur);

    // Both are whole: the earlier folder steps aside, the new one takes its name, then the archive.
    fs::remove_all(ancien, ec);
    const bool remplace = fs::exists(dossier);
    if (remplace) fs::rename(dossier, ancien);
    // Takes an error code where the rename above throws, so that the earlier folder can be put
    // back before the failure is reported.
    fs::rename(provisoire, dossier, ec);
    if (ec) {
      if (remplace) fs::rename(ancien, dossier);
      return echec("le dossier ne peut pas être remplacé : " + ec.message());
    }
    nettoyer_dossier.garder();
    // The earlier folder stays under the name ancien until this has succeeded. It's the way back
    // if the archive can't be replaced.
    fs::rename(archive_provisoire, r.archive, ec);
    if (ec) {
      // The earlier folder comes back, so that folder and archive still agree.
      fs::remove_all(dossier);
      if (remplace) fs::rename(ancien, dossier);
      return echec("l'archive ne peut pas être remplacée : " + ec.message());
    }
    nettoyer_archive.garder();
    // The export is complete by now, so a failure to remove the earlier folder is ignored.
    fs::remove_all(ancien, ec);
    r.ok = true;
    // Counts the HTML pages and leaves out the style sheet.
    r.pages = static_cast<int>(std::count_if(pages.begin(), pages.end(), [](const PageSite& p) { return p.fichier.ends_with(".html"); }));
    std::cout << "✅ Site des résultats exporté : " << vers_utf8(dossier) << " (" << r.pages << " pages)\n";
    return r;
  } catch (const std::exception& e) {
    return echec(e.what());
  }
}

ResultatExportSite exporter_site_resultats(const fs::path& db_path, const fs::path& config_db, const fs::path& dossier) {
  return ecrire_site_resultats(lire_instantane_direct(db_path, config_db), dossier);
}

ResultatExportSite exporter_site_dans(const fs::path& db_path, const fs::path& config_db, const fs::path& parent) {
  // The snapshot is read first because the folder is named after the competition. Whether it could
  // be read isn't tested here: ecrire_site_resultats refuses an unreadable one before writing
  // anything.
  const InstantaneDirect instantane = lire_instantane_direct(db_path, config_db);
  return ecrire_site_resultats(instantane, dossier_site_propose(parent, instantane.nom));
}

}  // namespace korvalis
