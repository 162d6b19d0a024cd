#pragma once
// The one writer of the results sent from beside a cage: a request the live server has checked
// (code, body) is entered exactly as a double click on the board enters it, through the same
// qualification and its checks, in one transaction that also records where the result came from.
// The program installs `traiteur_saisie_bord_cage` on the live server; the board then shows the
// returned text in its status line.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "board/qualification.h"
#include "direct/saisie_bord_cage.h"

namespace korvalis {

// What an entry gives back: the page's answer and, when it landed, what the board needs to offer
// its undo (the snapshot and the result's name, as after a double click).
struct ResultatSaisieBordCage {
  ReponseSaisieBordCage reponse;
  std::optional<InstantaneQualification> instantane;
  std::string libelle;  // libelle_resultat: "DUPONT Jean en demi-finale"
  long long id_saisie = 0;  // the entry's row in saisies_bord_cage, when it landed
};

// Enters the result of `demande` sent for `cage` from `adresse`. Refused, with nothing written and
// the page's French answer, when the fight is unknown, on another cage, decided, no longer between
// the corners the page showed, without its two fighters, when the winner is not one of them, when
// the method is not offered for the competition's discipline (the board's dialog list; empty or
// "(Ne pas renseigner)" records none), or when the board would ask its operator a question first.
// On success the message is the board's status text: "Résultat saisi au bord de la cage 3 : DUPONT
// Jean en demi-finale (KO)".
ResultatSaisieBordCage saisir_resultat_bord_cage(const std::filesystem::path& db_path,
                                                 const std::filesystem::path& config_db, int cage,
                                                 const DemandeSaisieBordCage& demande, const std::string& adresse);

// The same, bound to one competition, for the live server; `apres` is told of each entry that
// landed (the board stacks its undo and shows the text), on the thread that runs the writer.
using ApresSaisieBordCage = std::function<void(const ResultatSaisieBordCage&)>;
TraiteurSaisieBordCage traiteur_saisie_bord_cage(std::filesystem::path db_path, std::filesystem::path config_db,
                                                 ApresSaisieBordCage apres = {});

// What the board hears of the cage side: a result that landed, or one a page took back (then
// `resultat` names it and holds the snapshot the board had stacked for it).
struct EvenementBordCage {
  bool annulation = false;
  int cage = 0;
  ResultatSaisieBordCage resultat;
};
using ApresEvenementBordCage = std::function<void(const EvenementBordCage&)>;

// Whole seconds since 1970; the default is the results' clock (maintenant_resultats).
using HorlogeBordCage = std::function<long long()>;

// Everything the live server needs for one competition's cage-side entry; `apres` is told of each
// entry and each undo that landed, on the thread that runs the writer.
// - saisir: saisir_resultat_bord_cage, the answer carrying the entry's number.
// - annuler: a page takes back its own last entry, within DELAI_ANNULATION_BORD_CAGE of it by
//   `horloge`, while it is still its cage's newest entry not taken back, and only as the board's
//   undo (annuler_qualification) allows: refused with its French answer and nothing written when a
//   later result or any change on the board stands on it. The undo is recorded in
//   annulations_bord_cage. What an undo needs is kept in memory: entries made before the program
//   started again are taken back on the board only.
// - lire: the cage as the official's page shows it, from the same reading as the public pages.
ServicesBordCage services_bord_cage(std::filesystem::path db_path, std::filesystem::path config_db,
                                    ApresEvenementBordCage apres = {}, HorlogeBordCage horloge = {});

// "Résultat saisi au bord de la cage 3 : " followed by the board's naming of the result and the
// method in brackets when there is one.
std::string texte_saisie_bord_cage(int cage, const std::string& libelle, const std::optional<std::string>& methode);

}  // namespace korvalis
