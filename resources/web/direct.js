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

// A seeded fighter's mark, written after the name wherever it is shown.
function marqueTds(tds) {
  return tds ? " (TdS " + tds + ")" : "";
}

function nomCombattant(c) {
  return c ? (c.nom + " " + c.prenom).trim() + marqueTds(c.tds) : "";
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
  if (combat.vainqueur) tete.appendChild(el("span", "methode", combat.methode));
  else if (combat.heure) tete.appendChild(el("span", "heure", (enCours ? "depuis " : "vers ") + combat.heure));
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
      dessinerMedailles(d.medailles || []);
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
      if (!d.a_suivre.length) suivants.appendChild(el("li", "petit", "Aucun autre combat prévu."));
      const derniers = vider(document.getElementById("derniers"));
      for (const c of d.derniers || []) {
        const li = el("li");
        li.appendChild(carteResultat(c));
        derniers.appendChild(li);
      }
      if (!(d.derniers || []).length) derniers.appendChild(el("li", "petit", "Pas encore de résultat."));
    },
  },

  categorie: {
    url: () => "/api/categorie?nom=" + encodeURIComponent(param("nom")),
    dessiner(d) {
      document.title = d.nom;
      document.getElementById("titre").textContent = d.nom;
      document.getElementById("sous-titre").textContent =
        (d.cage === null ? "" : "Aire " + d.cage + " · ") + d.combattants + " combattants";
      dessinerPodium(d.podium);
      const zone = vider(document.getElementById("brackets"));
      for (const b of d.brackets) zone.appendChild(dessinerBracket(b));
    },
  },

  recherche: {
    url: () => "/api/recherche?q=" + encodeURIComponent(param("q")),
    dessiner(d) {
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

// A decided fight in one glance: the winner, whom they beat, and how.
function carteResultat(combat) {
  const carte = el("div", "combat resultat");
  const tete = el("div", "tete");
  tete.appendChild(el("span", "numero", "Combat " + combat.numero));
  if (combat.methode) tete.appendChild(el("span", "methode", combat.methode));
  carte.appendChild(tete);
  carte.appendChild(el("div", "quoi", descriptionCombat(combat)));
  const gagnant = combat.vainqueur ? combat[combat.vainqueur] : null;
  const perdant = combat.vainqueur ? combat[combat.vainqueur === "rouge" ? "bleu" : "rouge"] : null;
  const ligne = el("div", "bilan");
  ligne.appendChild(el("span", "gagnant " + (combat.vainqueur || ""), nomCombattant(gagnant) || "—"));
  ligne.appendChild(el("span", "contre", " bat "));
  ligne.appendChild(el("span", "perdant", nomCombattant(perdant) || "—"));
  carte.appendChild(ligne);
  return carte;
}

function dessinerMedailles(lignes) {
  const section = document.getElementById("medailles");
  if (!section) return;
  section.hidden = lignes.length === 0;
  const corps = vider(document.getElementById("medailles-corps"));
  for (const l of lignes) {
    const tr = el("tr");
    tr.appendChild(el("th", "club", l.club));
    for (const m of ["or", "argent", "bronze"]) tr.appendChild(el("td", l[m] ? m : m + " zero", l[m]));
    corps.appendChild(tr);
  }
}

function marche(rang, classe, combattant) {
  const li = el("li", "marche " + classe);
  li.appendChild(el("span", "rang", rang));
  li.appendChild(el("span", "nom", nomCombattant(combattant)));
  li.appendChild(el("span", "club", combattant.club));
  return li;
}

function dessinerPodium(p) {
  const section = document.getElementById("podium");
  if (!section) return;
  section.hidden = !p;
  const liste = vider(document.getElementById("podium-liste"));
  if (!p) return;
  if (p.premier) liste.appendChild(marche("1er", "or", p.premier));
  if (p.deuxieme) liste.appendChild(marche("2e", "argent", p.deuxieme));
  for (const t of p.troisiemes) liste.appendChild(marche("3e", "bronze", t));
}

// A name that fits its box in the drawing, cut with "…" when it does not. Measured with the
// drawing's own font, whether or not the drawing is shown at this width.
let mesureur = null;
function raccourcir(texte, police, largeur) {
  if (!mesureur) mesureur = document.createElement("canvas").getContext("2d");
  mesureur.font = police;
  if (mesureur.measureText(texte).width <= largeur) return texte;
  let n = texte.length;
  while (n > 1 && mesureur.measureText(texte.slice(0, n).trimEnd() + "…").width > largeur) n--;
  return texte.slice(0, n).trimEnd() + "…";
}

// The same for a name followed by a seed mark: the name is cut, the mark stays whole.
function raccourcirAvecMarque(nom, marque, police, largeur) {
  if (!marque) return raccourcir(nom, police, largeur);
  const entier = nom + marque;
  if (raccourcir(entier, police, largeur) === entier) return entier;
  mesureur.font = police;
  const court = raccourcir(nom, police, largeur - mesureur.measureText(marque).width);
  return court.length > 1 ? court + marque : raccourcir(marque.trim(), police, largeur);
}

const ORDRE_TOURS = ["Huitième de finale", "Quart de finale", "Demi-finale", "Finale"];

// On a phone the drawing would shrink its names below reading size: the same bracket as its rounds,
// fight by fight.
function toursDuBracket(b) {
  const tours = new Map();
  const rang = (t) => { const k = ORDRE_TOURS.indexOf(t); return k < 0 ? -1 : k; };
  const combats = [...b.combats].sort((x, y) => rang(x.tour) - rang(y.tour) || x.numero - y.numero);
  for (const c of combats) {
    if (!tours.has(c.tour)) tours.set(c.tour, []);
    tours.get(c.tour).push(c);
  }
  const bloc = el("div", "tours");
  for (const [tour, liste] of tours) {
    const section = el("section", "tour");
    section.appendChild(el("h3", null, tour));
    for (const c of liste) section.appendChild(carteCombat(c, false));
    bloc.appendChild(section);
  }
  return bloc;
}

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
  // Boxes of one round stand edge to edge in the largest brackets: each is drawn a little inside
  // its place so that neighbours keep a gap between them.
  const retrait = 3;
  for (const bo of b.boites) {
    const g = svg("g", { class: bo.vaincu ? "vaincu" : "" });
    g.appendChild(svg("rect", { x: bo.x, y: bo.y + retrait, width: bo.w, height: bo.h - 2 * retrait, fill: "white",
                                stroke: bo.couleur, "stroke-width": 2, rx: 2 }));
    const nom = svg("text", { x: bo.x + bo.w / 2, y: bo.y + 16, "text-anchor": "middle", class: "nom-boite" });
    const entier = bo.nom + marqueTds(bo.tds);
    nom.textContent = raccourcirAvecMarque(bo.nom, marqueTds(bo.tds), 'bold 10px "Liberation Sans", Arial, sans-serif', bo.w - 8);
    if (nom.textContent !== entier) g.appendChild(svg("title")).textContent = entier;  // the whole name on hover
    const club = svg("text", { x: bo.x + bo.w / 2, y: bo.y + 29, "text-anchor": "middle", class: "club-boite" });
    club.textContent = raccourcir(bo.club, '8px "Liberation Sans", Arial, sans-serif', bo.w - 8);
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
  bloc.appendChild(toursDuBracket(b));
  const liste = el("ul", "resultats");
  for (const c of b.combats) {
    const li = el("li");
    const gagnant = c.vainqueur ? c[c.vainqueur] : null;
    const perdant = c.vainqueur ? c[c.vainqueur === "rouge" ? "bleu" : "rouge"] : null;
    let texte = "Combat " + c.numero + " : ";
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

// A failed read is tried again by itself, later each time (1, 2, 4 … at most 30 s), and the status
// line counts down to it; a read asked for meanwhile (a change, a reconnection) goes at once.
const RELANCE_MAX_S = 30;
let lectureEnCours = false;
let encore = false;
let relance = null;
let relanceS = 1;
let wsOuvert = false;
let dernieres = null;  // the last answer drawn, for the status line once the WebSocket is back

function etatEnDirect(d) {
  if (!d.lisible) etat("Base de la compétition illisible pour l'instant", true);
  else if (!wsOuvert) etat("Données de " + d.maj + ", reconnexion au serveur…", true);
  else etat("En direct", false);
}

function relancer(message) {
  const delai = relanceS;
  relanceS = Math.min(RELANCE_MAX_S, relanceS * 2);
  const fin = Date.now() + delai * 1000;
  const decompte = () => {
    const reste = Math.max(0, Math.ceil((fin - Date.now()) / 1000));
    etat(message + ", nouvel essai dans " + reste + " s…", true);
  };
  decompte();
  const minuterie = setInterval(decompte, 1000);
  relance = setTimeout(() => {
    clearInterval(minuterie);
    relance = null;
    etat(message + ", nouvel essai…", true);
    charger();
  }, delai * 1000);
  relance.minuterie = minuterie;
}

async function charger() {
  if (lectureEnCours) {
    encore = true;
    return;
  }
  if (relance) {
    clearTimeout(relance);
    clearInterval(relance.minuterie);
    relance = null;
  }
  lectureEnCours = true;
  try {
    const r = await fetch(page.url(), { cache: "no-store" });
    if (r.status === 404) {
      etat("Page introuvable.", true);
    } else if (!r.ok) {
      relancer("Serveur indisponible");
    } else {
      const d = await r.json();
      page.dessiner(d);
      piedDePage(d);
      relanceS = 1;
      etatEnDirect(d);
      dernieres = d;
    }
  } catch (e) {
    relancer("Connexion perdue");
  } finally {
    lectureEnCours = false;
    if (encore) {
      encore = false;
      charger();
    }
  }
}

// The WebSocket says "something changed". After a drop it comes back by itself, a little later each
// time (at most 10 s), and once back the page reads its data again: what changed while it was away
// was never announced.
let attenteWs = 500;
let dejaOuvert = false;
function ecouter() {
  const ws = new WebSocket((location.protocol === "https:" ? "wss://" : "ws://") + location.host + "/ws");
  ws.onopen = () => {
    attenteWs = 500;
    wsOuvert = true;
    if (dejaOuvert || relance) charger();
    else if (dernieres) etatEnDirect(dernieres);
    dejaOuvert = true;
  };
  ws.onmessage = () => charger();
  ws.onclose = () => {
    const etaitOuvert = wsOuvert;
    wsOuvert = false;
    if (etaitOuvert && !relance) etat("Connexion perdue, reconnexion…", true);
    setTimeout(ecouter, attenteWs);
    attenteWs = Math.min(10000, attenteWs * 2);
  };
}

if (page) {
  const champ = document.getElementById("q");
  if (champ && document.body.dataset.page === "recherche") champ.value = param("q");
  charger();
  ecouter();
}
