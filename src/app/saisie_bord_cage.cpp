#include "app/saisie_bord_cage.h"

#include <algorithm>
#include <iostream>
#include <optional>

#include "base/texte.h"
#include "board/methodes_victoire.h"
#include "board/qualification.h"
#include "bracket/slots.h"
#include "store/combats_lus.h"
#include "store/gestion_bdd.h"
#include "store/heures_resultats.h"
#include "store/saisies_bord_cage.h"
#include "store/sqlite_outils.h"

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
  const EcritureJointe consigner = [&](SQLite::Database& db, const InstantaneQualification& s) {
    if (s.old_source_vainqueur) refus_transaction = t::COMBAT_DECIDE;
    else if (s.source_rouge != d.rouge_affiche || s.source_bleu != d.bleu_affiche) refus_transaction = t::PAGE_PERIMEE;
    if (refus_transaction) return 0;
    return enregistrer_saisie_bord_cage(db, {c.id, cage, maintenant_resultats(), adresse, d.id_vainqueur, *methode});
  };
  const auto r = qualifier(ctx, {d.id_vainqueur, slot, *methode, std::nullopt, std::nullopt}, consigner);
  if (!r.succes) {
    std::cerr << "❌ Saisie au bord de la cage " << cage << " refusée (combat " << c.id << ") : " << r.erreur << '\n';
    return refus(refus_transaction ? refus_transaction : t::ECHEC_ECRITURE);
  }
  ResultatSaisieBordCage fait;
  fait.libelle = libelle_resultat(l.nom_vainqueur, slot);
  fait.reponse = {true, texte_saisie_bord_cage(cage, fait.libelle, *methode)};
  fait.instantane = r.instantane;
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

ServicesBordCage services_bord_cage(fs::path db_path, fs::path config_db, ApresEvenementBordCage apres) {
  ServicesBordCage s;
  s.saisir = [db_path, config_db, apres](int cage, const DemandeSaisieBordCage& d, const std::string& adresse) {
    const auto r = saisir_resultat_bord_cage(db_path, config_db, cage, d, adresse);
    if (r.reponse.succes && apres) apres(EvenementBordCage{false, cage, r});
    return r.reponse;
  };
  return s;
}

}  // namespace korvalis
