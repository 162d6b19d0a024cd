// Live pages: each page reads its JSON from this server and draws it; the server says on the
// WebSocket when something changed, and the page reads again. Every text from the server is put in
// the page as text (textContent), never as HTML.
"use strict";

function el(balise, classe, texte) {
  const e = document.createElement(balise);
  if (classe) e.className = classe;
  if (texte !== undefined && texte !== null) e.textContent = String(texte);
  return e;
}

function svg(balise, attributs) {
  const e = document.createElementNS("http://www.w3.org/2000/svg", balise);
  for (const [k, v] of Object.entries(attributs || {})) e.setAttribute(k, String(v));
  return e;
}

function vider(e) {
  while (e.firstChild) e.removeChild(e.firstChild);
  return e;
}

function param(nom) {
  return new URLSearchParams(window.location.search).get(nom) || "";
}

function lien(href, texte) {
  const a = el("a", null, texte);
  a.href = href;
  return a;
}

function etat(texte, erreur) {
  const e = document.getElementById("etat");
  if (!e) return;
  e.textContent = texte;
  e.classList.toggle("erreur", !!erreur);
}

function nomCombattant(c) {
  return c ? (c.nom + " " + c.prenom).trim() : "";
}

// One corner of a fight: the fighter and club, or what the corner waits for.
function coin(combat, cote) {
  const div = el("div", "coin " + cote);
  const c = combat[cote];
  if (c) {
    div.appendChild(el("span", "nom", nomCombattant(c)));
    div.appendChild(el("span", "club", c.club));
  } else {
    div.appendChild(el("span", "attente", combat["attente_" + cote] || "À déterminer"));
  }
  if (combat.vainqueur === cote) div.classList.add("gagnant");
  return div;
}

function descriptionCombat(combat) {
  return [combat.categorie, combat.bracket, combat.tour].filter(Boolean).join(" · ");
}

function carteCombat(combat, enCours) {
  const carte = el("div", "combat");
  const tete = el("div", "tete");
  tete.appendChild(el("span", "numero", "Combat " + combat.numero));
  if (combat.heure) tete.appendChild(el("span", "heure", (enCours ? "depuis " : "vers ") + combat.heure));
  carte.appendChild(tete);
  carte.appendChild(el("div", "quoi", descriptionCombat(combat)));
  const coins = el("div", "coins");
  coins.appendChild(coin(combat, "rouge"));
  coins.appendChild(el("span", "contre", "contre"));
  coins.appendChild(coin(combat, "bleu"));
  carte.appendChild(coins);
  return carte;
}

function piedDePage(d) {
  const maj = document.getElementById("maj");
  if (maj) maj.textContent = "Mis à jour à " + d.maj;
}

const pages = {
  accueil: {
    url: () => "/api/accueil",
    dessiner(d) {
      document.getElementById("titre").textContent = d.competition.nom || "Résultats en direct";
      document.getElementById("sous-titre").textContent = [d.competition.date, d.competition.lieu].filter(Boolean).join(" · ");
      const p = d.progression;
      const pct = p.total ? Math.round((100 * p.termines) / p.total) : 0;
      document.getElementById("barre-remplie").style.width = pct + "%";
      document.getElementById("progression").textContent = p.termines + " combats terminés sur " + p.total + " (" + pct + " %)";
      const cages = vider(document.getElementById("cages"));
      for (const c of d.cages) {
        const bloc = el("div", "cage");
        bloc.appendChild(lien("/cage.html?n=" + encodeURIComponent(c.numero), "Aire " + c.numero));
        if (c.en_cours) {
          bloc.appendChild(el("p", "quoi", "Combat " + c.en_cours.numero + " · " + descriptionCombat(c.en_cours)));
          bloc.appendChild(el("p", null, nomCombattant(c.en_cours.rouge) + " contre " + nomCombattant(c.en_cours.bleu)));
          const restants = c.restants === 1 ? "1 combat restant" : c.restants + " combats restants";
          bloc.appendChild(el("p", "petit", restants + ", fin vers " + c.fin_estimee));
        } else {
          bloc.appendChild(el("p", "petit", "Tous les combats sont terminés."));
        }
        cages.appendChild(bloc);
      }
      const cats = vider(document.getElementById("categories"));
      for (const c of d.categories) {
        const li = el("li");
        li.appendChild(lien("/categorie.html?nom=" + encodeURIComponent(c.nom), c.nom));
        const aire = c.cage === null ? "" : "Aire " + c.cage + " · ";
        li.appendChild(el("span", "petit", " " + aire + c.combattants + " combattants · " + c.termines + "/" + c.combats + " combats"));
        cats.appendChild(li);
      }
    },
  },

  cage: {
    url: () => "/api/cage?n=" + encodeURIComponent(param("n")),
    dessiner(d) {
      document.title = "Aire " + d.cage;
      document.getElementById("titre").textContent = "Aire " + d.cage + " — " + (d.competition.nom || "");
      const enCours = vider(document.getElementById("en-cours"));
      if (d.en_cours) enCours.appendChild(carteCombat(d.en_cours, true));
      else enCours.appendChild(el("p", "fin", "Tous les combats de cette aire sont terminés."));
      const suivants = vider(document.getElementById("a-suivre"));
      for (const c of d.a_suivre) {
        const li = el("li");
        li.appendChild(carteCombat(c, false));
        suivants.appendChild(li);
      }
    },
  },

  categorie: {
    url: () => "/api/categorie?nom=" + encodeURIComponent(param("nom")),
    dessiner(d) {
      document.title = d.nom;
      document.getElementById("titre").textContent = d.nom;
      document.getElementById("sous-titre").textContent =
        (d.cage === null ? "" : "Aire " + d.cage + " · ") + d.combattants + " combattants";
      const zone = vider(document.getElementById("brackets"));
      for (const b of d.brackets) zone.appendChild(dessinerBracket(b));
    },
  },

  recherche: {
    url: () => "/api/recherche?q=" + encodeURIComponent(param("q")),
    dessiner(d) {
      const champ = document.getElementById("q");
      if (champ && document.activeElement !== champ) champ.value = param("q");
      const liste = vider(document.getElementById("resultats"));
      if (!param("q")) return;
      if (d.resultats.length === 0) liste.appendChild(el("li", null, "Aucun combattant trouvé."));
      for (const r of d.resultats) {
        const li = el("li", "trouve");
        li.appendChild(el("strong", null, nomCombattant(r)));
        li.appendChild(el("span", "petit", " " + [r.club, r.categorie].filter(Boolean).join(" · ")));
        const p = r.prochain;
        const texte = p
          ? "Votre prochain combat : aire " + p.cage + ", combat " + p.numero + (p.heure ? ", vers " + p.heure : "")
          : r.statut;
        li.appendChild(el("p", p ? "prochain" : "petit", texte));
        liste.appendChild(li);
      }
      if (d.trop) liste.appendChild(el("li", "petit", "D'autres combattants correspondent : précisez la recherche."));
    },
  },
};

function dessinerBracket(b) {
  const bloc = el("section", "bracket");
  if (b.titre) bloc.appendChild(el("h2", null, b.titre));
  if (b.message) {
    bloc.appendChild(el("p", "petit", b.message));
    return bloc;
  }
  const [x, y, w, h] = b.vue;
  const dessin = svg("svg", { viewBox: x + " " + y + " " + w + " " + h, role: "img", class: "arbre" });
  for (const [x1, y1, x2, y2] of b.connecteurs) {
    dessin.appendChild(svg("line", { x1, y1, x2, y2, stroke: "#6c7a80", "stroke-width": 2 }));
  }
  for (const bo of b.boites) {
    const g = svg("g", { class: bo.vaincu ? "vaincu" : "" });
    g.appendChild(svg("rect", { x: bo.x, y: bo.y, width: bo.w, height: bo.h, fill: "white", stroke: bo.couleur, "stroke-width": 2 }));
    const nom = svg("text", { x: bo.x + bo.w / 2, y: bo.y + 15, "text-anchor": "middle", class: "nom-boite" });
    nom.textContent = bo.nom;
    const club = svg("text", { x: bo.x + bo.w / 2, y: bo.y + 30, "text-anchor": "middle", class: "club-boite" });
    club.textContent = bo.club;
    g.appendChild(nom);
    g.appendChild(club);
    dessin.appendChild(g);
  }
  for (const c of b.cercles) {
    dessin.appendChild(svg("circle", { cx: c.x, cy: c.y, r: c.r, fill: "white", stroke: "#7f8c8d", "stroke-width": 2 }));
    const t = svg("text", { x: c.x, y: c.y + 4, "text-anchor": "middle", class: "numero-cercle" });
    t.textContent = c.texte;
    dessin.appendChild(t);
  }
  bloc.appendChild(dessin);
  const liste = el("ol", "resultats");
  for (const c of b.combats) {
    const li = el("li");
    const gagnant = c.vainqueur ? c[c.vainqueur] : null;
    const perdant = c.vainqueur ? c[c.vainqueur === "rouge" ? "bleu" : "rouge"] : null;
    let texte = "Combat " + c.numero + " · " + c.tour + " : ";
    if (gagnant) texte += nomCombattant(gagnant) + " bat " + (nomCombattant(perdant) || "—") + (c.methode ? " (" + c.methode + ")" : "");
    else texte += (nomCombattant(c.rouge) || c.attente_rouge) + " contre " + (nomCombattant(c.bleu) || c.attente_bleu) + (c.heure ? ", vers " + c.heure : "");
    li.textContent = texte;
    if (gagnant) li.className = "fait";
    liste.appendChild(li);
  }
  bloc.appendChild(liste);
  return bloc;
}

const page = pages[document.body.dataset.page];
let enCours = false;
let encore = false;

async function charger() {
  if (enCours) {
    encore = true;
    return;
  }
  enCours = true;
  try {
    const r = await fetch(page.url(), { cache: "no-store" });
    if (r.status === 404) {
      etat("Page introuvable.", true);
    } else if (!r.ok) {
      etat("Serveur indisponible, nouvel essai…", true);
    } else {
      const d = await r.json();
      page.dessiner(d);
      piedDePage(d);
      etat(d.lisible ? "En direct" : "Base de la compétition illisible pour l'instant", !d.lisible);
    }
  } catch (e) {
    etat("Connexion perdue, nouvel essai…", true);
  } finally {
    enCours = false;
    if (encore) {
      encore = false;
      charger();
    }
  }
}

// The WebSocket says "something changed"; after a drop it comes back by itself, a little later
// each time (at most 5 s), and the page reads again at once.
let attente = 500;
function ecouter() {
  const ws = new WebSocket((location.protocol === "https:" ? "wss://" : "ws://") + location.host + "/ws");
  ws.onopen = () => {
    attente = 500;
  };
  ws.onmessage = () => charger();
  ws.onclose = () => {
    etat("Connexion perdue, nouvel essai…", true);
    setTimeout(ecouter, attente);
    attente = Math.min(5000, attente * 2);
  };
}

if (page) {
  charger();
  ecouter();
}
