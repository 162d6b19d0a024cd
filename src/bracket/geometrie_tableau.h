#pragma once
// The drawing of one bracket as plain geometry: which boxes are shown, the scale that fits them to
// the canvas, every box, connector, fight-number circle and text with its place and colour, the box
// under a point, and the view arithmetic (zoom in tenths, wheel, re-centring, vertical stops). The
// board window turns a plan into scene items and the live pages draw the same plan; nothing here
// knows of a widget or a file.
#include <optional>
#include <string>
#include <vector>

#include "bracket/bracket_lu.h"
#include "bracket/gestion_tableaux.h"

namespace korvalis {

inline constexpr const char* TEXTE_TROP_PEU_COMBATTANTS = "Pas assez de combattants pour générer un arbre.";
inline constexpr const char* TEXTE_FORMAT_INCONNU =
    "Arbre non disponible pour ce format.\nVérifie que la BDD contient pool/bracket et relance le dispatch.";

inline constexpr const char* COULEUR_CONNECTEUR = "#6c7a80";
inline constexpr const char* COULEUR_BOITE_ROUGE = "#e74c3c";
inline constexpr const char* COULEUR_BOITE_BLEU = "#3469db";
inline constexpr const char* COULEUR_BOITE_VAINQUEUR = "#f1c40f";
inline constexpr const char* COULEUR_CLUB = "#3f4a50";
inline constexpr const char* COULEUR_CERCLE = "#7f8c8d";
inline constexpr const char* COULEUR_NUMERO = "#000000";

// Every slot reached from the entry slots of the template of n, up to "VAINQUEUR", in walk order
// without repeats. Empty when the template has no entry slots.
std::vector<std::string> slots_affiches(int n);

struct Echelle {
  double scale = 1.0;
  int x_offset = 20;
  int y_offset = 20;
};

// The scale that fits the shown slots into a canvas of that size (a 20-pixel margin, never above
// the base size at zoom 1), times the zoom, and the offsets that centre what fits.
Echelle _calculer_echelle_et_offsets(const std::vector<std::string>& slots, int largeur, int hauteur, double zoom);

// The sizes at a scale, each truncated to whole pixels, with their floors.
struct Tailles {
  int box_w = 0;
  int box_h = 0;
  int stub = 0;
  int rayon = 0;
  int ligne = 0;
  int dist_nom = 0;
  int dist_club = 0;
  int police_nom = 0;
  int police_club = 0;
  int police_numero = 0;
  bool operator==(const Tailles&) const = default;
};
Tailles tailles_a_l_echelle(double scale);

struct Segment {
  double x1, y1, x2, y2;
};

struct BoiteDessinee {
  std::string slot;
  int x = 0, y = 0, w = 0, h = 0;
  std::string couleur;
  std::optional<CombattantAffiche> combattant;
  std::string ligne_nom;   // "NOM Prénom"
  int tete_de_serie = 0;   // drawn after the name as "(TdS n)" (bracket/tete_de_serie.h)
  std::string ligne_club;
  double cx = 0, y_nom = 0, y_club = 0;  // centres of the two lines
  std::string tag() const { return "slot_" + slot; }
  bool contient(double px, double py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

struct CercleNumero {
  std::string niveau;
  double cx = 0, cy = 0;
  int rayon = 0;
  std::string texte;
};

struct MessageDessine {
  std::string texte;
  int x = 0, y = 0;
  int taille = 0;
};

struct PlanDessin {
  Echelle echelle;
  Tailles tailles;
  std::vector<Segment> connecteurs;
  std::vector<BoiteDessinee> boites;
  std::vector<CercleNumero> cercles;
  std::optional<MessageDessine> message;  // too few fighters, or no template for n
  bool format_inconnu = false;
  const BoiteDessinee* boite(const std::string& slot) const;
};

// The whole drawing of a bracket of n fighters on a canvas of that size.
PlanDessin planifier_dessin(int n, const LectureBracket& lecture, int largeur, int hauteur, double zoom);

// The tag of the box under a point: of the boxes containing it (edges included), the smallest.
std::optional<std::string> slot_au_point(const PlanDessin& plan, double x, double y);

// Rounds a circle's centre to the half pixel when lines are thin (a half step going to the even
// multiple), to the pixel otherwise.
double arrondi_centre(double v, int ligne);

// ---------------------------------------------------------------------------------------------
// View

// The zoom in whole tenths, so that steps add up exactly: 5 (0.5) to 20 (2.0), 10 at opening.
class Zoom {
 public:
  static constexpr int MIN = 5;
  static constexpr int MAX = 20;
  double valeur() const { return dixiemes_ / 10.0; }
  int dixiemes() const { return dixiemes_; }
  bool zoom_in();   // false at the top, nothing changes
  bool zoom_out();  // false at the bottom
  void reset() { dixiemes_ = 10; }

 private:
  int dixiemes_ = 10;
};

enum class ActionMolette { ZoomAvant, ZoomArriere, DefilerHaut, DefilerBas };
// A wheel step towards the user is a negative delta; everything else is a step away.
ActionMolette action_molette(int delta, bool ctrl);

// Wheel steps from the toolkit's deltas (eighths of a degree, 120 for a notch). A mouse gives one
// whole notch per event; a touchpad or a free-spinning wheel gives many small deltas, which add up
// to a step instead of each being one (a flick would otherwise run the zoom from end to end).
class CumulMolette {
 public:
  static constexpr int CRAN = 120;
  // The steps this delta completes: positive away from the user, negative towards. Turning the
  // other way drops what was left of a step.
  int ajouter(int delta);

 private:
  int reste_ = 0;
};

// One direction of the view: the drawing spans [debut, fin], the canvas shows `taille` pixels.
struct PlageVue {
  double debut = 0;  // scroll region
  double fin = 0;
  double haut = 0;   // first visible coordinate
};
// The scroll region and view position after a drawing that is not a zoom: widened equally on both
// sides when the drawing is smaller than the canvas, and the view centred on it.
PlageVue recentrer(double debut, double fin, double taille, double position);
// The vertical stops: a drawing that fits is centred; a taller one may be scrolled no more than a
// margin (the larger of 40 pixels and the canvas height × ratio) past either end. The position
// stays inside the scroll region.
PlageVue butees_verticales(double y1, double y2, double hauteur, const PlageVue& vue, double ratio = 0.18);

}  // namespace korvalis
