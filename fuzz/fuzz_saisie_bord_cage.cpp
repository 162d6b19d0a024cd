// Any bytes as the body of a result sent from beside a cage: the reader either refuses them with
// one of its two answers or gives a request whose ids are positive and whose method is well-formed
// UTF-8 within its bound; that request, written back as the page would send it, reads the same.
// The same bytes as the body of an undo: refused likewise, or an entry's number that reads back the
// same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "base/texte.h"
#include "direct/json_direct.h"
#include "direct/saisie_bord_cage.h"

using namespace korvalis;

namespace {

void verifier(bool condition) {
  if (!condition) std::abort();
}

std::string coin(const std::optional<long long>& id) { return id ? std::to_string(*id) : "null"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view corps(reinterpret_cast<const char*>(data), size);
  const auto annulation = lire_demande_annulation_bord_cage(corps);
  if (const auto* refus = std::get_if<std::string>(&annulation)) {
    verifier(*refus == textes_bord_cage::DEMANDE_ILLISIBLE || *refus == textes_bord_cage::DEMANDE_TROP_LONGUE);
  } else {
    const auto& a = std::get<DemandeAnnulationBordCage>(annulation);
    verifier(a.id_saisie > 0 && a.page.empty());
    const auto relue = lire_demande_annulation_bord_cage("{\"saisie\":" + std::to_string(a.id_saisie) + "}");
    verifier(std::holds_alternative<DemandeAnnulationBordCage>(relue) && std::get<DemandeAnnulationBordCage>(relue) == a);
  }
  const auto lue = lire_demande_saisie_bord_cage(corps);
  if (const auto* refus = std::get_if<std::string>(&lue)) {
    verifier(*refus == textes_bord_cage::DEMANDE_ILLISIBLE || *refus == textes_bord_cage::DEMANDE_TROP_LONGUE);
    return 0;
  }
  const auto& d = std::get<DemandeSaisieBordCage>(lue);
  verifier(d.id_combat > 0 && d.id_vainqueur > 0);
  verifier(!d.rouge_affiche || *d.rouge_affiche > 0);
  verifier(!d.bleu_affiche || *d.bleu_affiche > 0);
  verifier(d.methode.size() <= 200 && est_utf8_valide(d.methode));
  const std::string ecrite = "{\"combat\":" + std::to_string(d.id_combat) + ",\"vainqueur\":" +
                             std::to_string(d.id_vainqueur) + ",\"methode\":" + texte_json(d.methode) +
                             ",\"rouge\":" + coin(d.rouge_affiche) + ",\"bleu\":" + coin(d.bleu_affiche) + "}";
  if (ecrite.size() <= TAILLE_MAX_SAISIE_BORD_CAGE) {
    const auto relue = lire_demande_saisie_bord_cage(ecrite);
    verifier(std::holds_alternative<DemandeSaisieBordCage>(relue) && std::get<DemandeSaisieBordCage>(relue) == d);
  }
  return 0;
}
