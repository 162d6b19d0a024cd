#include "app/saisie_bord_cage.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "base/texte.h"
#include "board/annulation.h"
#include "board/methodes_victoire.h"
#include "board/qualification.h"
#include "bracket/slots.h"
#include "direct/donnees_direct.h"
#include "store/combats_lus.h"
#include "store/gestion_bdd.h"
#include "store/heures_resultats.h"
#include "store/saisies_bord_cage.h"
#include "store/sqlite_outils.h"
#include "store/transaction_journalisee.h"

namespace korvalis {

namespace fs = std::filesystem;
namespace t = textes_bord_cage;

namespace {

// What the checks need of the fight and its winner, read before the write.
struct Lecture {
  std::optional<CombatLu> combat;
  std::string nom_vainqueur;
};

Lecture lire(const fs::path& db_path, long long id_combat, long long id_vainqueur) {
  Lecture l;
  auto db = ouvrir_base_existante(db_path, Acces::Lecture);
  for (auto& c : lire_tous_combats(db)) {
    if (c.id == id_combat) {
      l.combat = std::move(c);
      break;
    }
  }
  SQLite::Statement q(db, "SELECT nom, prenom FROM combattants WHERE rowid = ?");
  q.bind(1, static_cast<int64_t>(id_vainqueur));
  // Named as the board names a box.
  if (q.executeStep()) l.nom_vainqueur = trim(majuscules(texte_ou_vide(q.getColumn(0))) + " " + trim(texte_ou_vide(q.getColumn(1))));
  return l;
}

// The method to record, or the refusal: a label of the board's list, empty or "(Ne pas renseigner)"
// for none.
std::optional<std::optional<std::string>> methode_permise(const fs::path& config_db, const fs::path& db_path,
                                                          const std::string& libelle) {
  if (libelle.empty() || libelle == TEXTE_NE_PAS_RENSEIGNER) return std::optional<std::string>();
  const auto permises = lire_methodes_victoire(config_db, db_path);
  if (std::find(permises.begin(), permises.end(), libelle) == permises.end()) return std::nullopt;
  return methode_choisie(libelle);
}

}  // namespace

std::string texte_saisie_bord_cage(int cage, const std::string& libelle, const std::optional<std::string>& methode) {
  return "Résultat saisi au bord de la cage " + std::to_string(cage) + " : " + libelle +
         (methode ? " (" + *methode + ")" : std::string());
}

ResultatSaisieBordCage saisir_resultat_bord_cage(const fs::path& db_path, const fs::path& config_db, int cage,
                                                 const DemandeSaisieBordCage& d, const std::string& adresse) {
  const auto refus = [](const char* message) { return ResultatSaisieBordCage{{false, message}, std::nullopt, {}}; };
  Lecture l;
  try {
    l = lire(db_path, d.id_combat, d.id_vainqueur);
  } catch (const std::exception& e) {
    std::cerr << "❌ Saisie au bord de la cage " << cage << " : lecture impossible : " << e.what() << '\n';
    return refus(t::ECHEC_ECRITURE);
  }
  if (!l.combat) return refus(t::COMBAT_INCONNU);
  const CombatLu& c = *l.combat;
  if (c.cage != cage) return refus(t::MAUVAISE_CAGE);
  if (c.vainqueur) return refus(t::COMBAT_DECIDE);
  if (c.rouge != d.rouge_affiche || c.bleu != d.bleu_affiche) return refus(t::PAGE_PERIMEE);
  if (!c.rouge || !c.bleu) return refus(t::COMBAT_INCOMPLET);
  if (d.id_vainqueur != *c.rouge && d.id_vainqueur != *c.bleu) return refus(t::COMBATTANT_INCONNU);
  const auto methode = methode_permise(config_db, db_path, d.methode);
  if (!methode) return refus(t::METHODE_REFUSEE);

  // The slot the board would double-click: the winner's corner of this fight.
  const std::string slot = d.id_vainqueur == *c.rouge ? slot_rouge_du_niveau(c.niveau) : slot_bleu_du_niveau(c.niveau);
  const ContexteTableau ctx{db_path, c.categorie, c.cible};
  const AnalyseClic analyse = analyser_clic(ctx, slot);
  if (!analyse.destination) return refus(t::ECHEC_ECRITURE);
  // Someone already at the destination, or a result there: the board asks its operator first, which
  // an official at the cage cannot answer.
  if (analyse.occupant || analyse.resultat) return refus(t::DECISION_TABLE);

  // Checked again inside the transaction, on what the qualification read under the write lock: a
  // result entered at the table between the reading above and this write is never written over.
  const char* refus_transaction = nullptr;
  long long id_saisie = 0;
  const EcritureJointe consigner = [&](SQLite::Database& db, const InstantaneQualification& s) {
    if (s.old_source_vainqueur) refus_transaction = t::COMBAT_DECIDE;
    else if (s.source_rouge != d.rouge_affiche || s.source_bleu != d.bleu_affiche) refus_transaction = t::PAGE_PERIMEE;
    if (refus_transaction) return 0;
    const int lignes =
        enregistrer_saisie_bord_cage(db, {c.id, cage, maintenant_resultats(), adresse, d.id_vainqueur, *methode, d.page});
    id_saisie = db.getLastInsertRowid();
    return lignes;
  };
  const auto r = qualifier(ctx, {d.id_vainqueur, slot, *methode, std::nullopt, std::nullopt}, consigner);
  if (!r.succes) {
    std::cerr << "❌ Saisie au bord de la cage " << cage << " refusée (combat " << c.id << ") : " << r.erreur << '\n';
    if (refus_transaction) return refus(refus_transaction);
    // The qualification's own checks, under the write lock, may be the first to see a result
    // entered meanwhile at the table (the destination filled): the fight read again says so.
    try {
      const Lecture apres = lire(db_path, d.id_combat, d.id_vainqueur);
      if (apres.combat && apres.combat->vainqueur) return refus(t::COMBAT_DECIDE);
      if (apres.combat && (apres.combat->rouge != d.rouge_affiche || apres.combat->bleu != d.bleu_affiche)) {
        return refus(t::PAGE_PERIMEE);
      }
    } catch (const std::exception&) {
    }
    return refus(t::ECHEC_ECRITURE);
  }
  ResultatSaisieBordCage fait;
  fait.libelle = libelle_resultat(l.nom_vainqueur, slot);
  fait.reponse = {true, texte_saisie_bord_cage(cage, fait.libelle, *methode)};
  fait.instantane = r.instantane;
  fait.id_saisie = id_saisie;
  return fait;
}

TraiteurSaisieBordCage traiteur_saisie_bord_cage(fs::path db_path, fs::path config_db, ApresSaisieBordCage apres) {
  return [db_path = std::move(db_path), config_db = std::move(config_db), apres = std::move(apres)](
             int cage, const DemandeSaisieBordCage& d, const std::string& adresse) {
    const auto r = saisir_resultat_bord_cage(db_path, config_db, cage, d, adresse);
    if (r.reponse.succes && apres) apres(r);
    return r.reponse;
  };
}

namespace {

// An entry a page may still take back: where, by which page, when, and the board's snapshot.
struct Annulable {
  int cage = 0;
  std::string page;
  long long instant = 0;
  ResultatSaisieBordCage resultat;
};

struct MemoireBordCage {
  std::map<long long, Annulable> annulables;  // by entry number
};

// The cage's fights by number, in one snapshot, with the names of the corners of the two shown: a
// read of the fights alone, as the writer reads them, light enough for the interface thread that
// serves the page (the public pages' whole reading runs in the thread pool).
struct LectureCage {
  std::optional<CombatBordCage> en_cours;
  std::optional<CombatBordCage> suivant;
};

LectureCage lire_cage(const fs::path& db_path, int cage) {
  auto db = ouvrir_base_existante(db_path, Acces::Lecture);
  SQLite::Transaction lecture(db);
  std::vector<CombatLu> combats;
  for (auto& c : lire_tous_combats(db)) {
    if (c.cage == cage && c.numero > 0 && !c.vainqueur) combats.push_back(std::move(c));
  }
  std::stable_sort(combats.begin(), combats.end(),
                   [](const CombatLu& a, const CombatLu& b) { return std::tie(a.numero, a.id) < std::tie(b.numero, b.id); });
  const CombatLu* en_cours = nullptr;
  const CombatLu* suivant = nullptr;
  for (const auto& c : combats) {
    if (!en_cours && c.rouge && c.bleu) en_cours = &c;
    else if (en_cours && !suivant) suivant = &c;
  }
  // Nothing to enter yet: the page shows what comes first.
  if (!en_cours && !combats.empty()) suivant = &combats.front();
  SQLite::Statement q(db, "SELECT nom, prenom, club FROM combattants WHERE rowid = ?");
  const auto combat = [&](const CombatLu* c) -> std::optional<CombatBordCage> {
    if (!c) return std::nullopt;
    CombatBordCage b{c->id, c->numero, c->categorie, libelle_tour(normaliser_niveau(c->niveau)), std::nullopt, std::nullopt};
    for (const auto& [id, coin] : {std::pair{c->rouge, &b.rouge}, std::pair{c->bleu, &b.bleu}}) {
      if (!id) continue;
      q.reset();
      q.bind(1, static_cast<int64_t>(*id));
      *coin = CoinBordCage{*id, {}, {}};
      // Named as the board names a box.
      if (q.executeStep()) {
        (*coin)->nom = trim(majuscules(texte_ou_vide(q.getColumn(0))) + " " + trim(texte_ou_vide(q.getColumn(1))));
        (*coin)->club = trim(texte_ou_vide(q.getColumn(2)));
      }
    }
    return b;
  };
  LectureCage l{combat(en_cours), combat(suivant)};
  lecture.commit();
  return l;
}

std::optional<DerniereSaisieBordCage> derniere_saisie(const fs::path& db_path, int cage) {
  auto db = ouvrir_base_existante(db_path, Acces::Lecture);
  return derniere_saisie_bord_cage(db, cage);
}

}  // namespace

ServicesBordCage services_bord_cage(fs::path db_path, fs::path config_db, ApresEvenementBordCage apres,
                                    HorlogeBordCage horloge) {
  if (!horloge) horloge = [] { return maintenant_resultats(); };
  auto memoire = std::make_shared<MemoireBordCage>();
  ServicesBordCage s;
  s.saisir = [db_path, config_db, apres, horloge, memoire](int cage, const DemandeSaisieBordCage& d,
                                                            const std::string& adresse) {
    const auto r = saisir_resultat_bord_cage(db_path, config_db, cage, d, adresse);
    if (!r.reponse.succes) return r.reponse;
    const long long maintenant = horloge();
    std::erase_if(memoire->annulables,
                  [&](const auto& a) { return maintenant - a.second.instant > DELAI_ANNULATION_BORD_CAGE; });
    if (!d.page.empty() && r.instantane) memoire->annulables[r.id_saisie] = {cage, d.page, maintenant, r};
    if (apres) apres(EvenementBordCage{false, cage, r});
    ReponseSaisieBordCage reponse = r.reponse;
    reponse.saisie = r.id_saisie;
    return reponse;
  };
  s.annuler = [db_path, apres, horloge, memoire](int cage, const DemandeAnnulationBordCage& d,
                                                   const std::string& adresse) -> ReponseSaisieBordCage {
    const auto it = memoire->annulables.find(d.id_saisie);
    // An unknown number and another page's entry get the same answer: a page learns nothing of
    // the entries of others.
    if (it == memoire->annulables.end() || it->second.cage != cage || it->second.page != d.page) {
      return {false, t::ANNULATION_AUTRE_PAGE};
    }
    if (horloge() - it->second.instant > DELAI_ANNULATION_BORD_CAGE) return {false, t::ANNULATION_DELAI};
    try {
      const auto derniere = derniere_saisie(db_path, cage);
      if (!derniere || derniere->id != d.id_saisie) return {false, t::ANNULATION_PLUS_RECENTE};
    } catch (const std::exception& e) {
      std::cerr << "❌ Annulation au bord de la cage " << cage << " : lecture impossible : " << e.what() << '\n';
      return {false, t::ECHEC_ECRITURE};
    }
    const Annulable a = it->second;
    // Checked again under the undo's write lock, and recorded in its transaction: an entry that
    // came in between is never undone from under it, and the undo lands with its record or not at all.
    const char* refus = t::ANNULATION_REFUSEE;
    const EcritureJointeAnnulation consigner = [&](SQLite::Database& db) {
      const auto derniere = derniere_saisie_bord_cage(db, cage);
      if (!derniere || derniere->id != d.id_saisie) {
        refus = t::ANNULATION_PLUS_RECENTE;
        return 0;
      }
      refus = t::ANNULATION_NON_ENREGISTREE;  // whatever stops the record from here on
      return enregistrer_annulation_bord_cage(db, d.id_saisie, maintenant_resultats(), adresse);
    };
    const auto r = annuler_qualification(db_path, *a.resultat.instantane, consigner);
    if (!r.succes) {
      std::cerr << "❌ Annulation au bord de la cage " << cage << " refusée (saisie " << d.id_saisie << ") : " << r.erreur
                << '\n';
      return {false, refus};
    }
    memoire->annulables.erase(d.id_saisie);
    if (apres) apres(EvenementBordCage{true, cage, a.resultat});
    return {true, t::RESULTAT_ANNULE + std::to_string(cage) + " : " + a.resultat.libelle};
  };
  s.lire = [db_path, config_db, horloge, memoire](int cage, const std::string& page) {
    EtatBordCage e;
    try {
      auto l = lire_cage(db_path, cage);
      e.en_cours = std::move(l.en_cours);
      e.suivant = std::move(l.suivant);
    } catch (const std::exception& ex) {
      std::cerr << "⚠️ Saisie au bord de la cage " << cage << " : lecture impossible : " << ex.what() << '\n';
      return e;
    }
    e.lisible = true;
    e.methodes = choix_methodes_victoire(config_db, db_path);
    std::optional<DerniereSaisieBordCage> derniere;
    try {
      derniere = derniere_saisie(db_path, cage);
    } catch (const std::exception& ex) {
      std::cerr << "⚠️ Saisie au bord de la cage " << cage << " : dernière saisie illisible : " << ex.what() << '\n';
    }
    if (derniere && !page.empty() && derniere->page == page) {
      const auto it = memoire->annulables.find(derniere->id);
      const long long ecoule = it == memoire->annulables.end() ? 0 : horloge() - it->second.instant;
      if (it != memoire->annulables.end() && it->second.cage == cage && it->second.page == page &&
          ecoule <= DELAI_ANNULATION_BORD_CAGE) {
        e.annulable = SaisieAnnulable{derniere->id, it->second.resultat.reponse.message, DELAI_ANNULATION_BORD_CAGE - ecoule};
      }
    }
    return e;
  };
  return s;
}

}  // namespace korvalis
