// The official's page beside a cage: it reads its cage's fight on now, and enters its result in
// three taps (the winner, the method, the confirmation). The cage and its code come in the address's
// fragment, which is never sent to the server; the page keeps them for this tab only and takes them
// out of the address bar at once. Every text from the server is put in the page as text.
"use strict";

const CLE_ACCES = "korvalis.bord-cage";
const CLE_PAGE = "korvalis.bord-cage.page";
const NE_PAS_RENSEIGNER = "(Ne pas renseigner)";

const page = {
  cage: 0,
  code: "",
  jeton: "",
  etat: null,      // the last reading of the cage
  vainqueur: "",   // "rouge" or "bleu" once tapped
  methode: null,
  envoi: false,    // a request is on its way
  relire: false,   // something changed while the official was choosing
  refuse: false,   // the code was refused: nothing is sent until the official types one
  annulable: null, // {saisie, fin}
  minuteur: 0,
};

function $(id) { return document.getElementById(id); }

function montrer(id, oui) { $(id).hidden = !oui; }

function etat(texte, erreur) {
  $("etat").textContent = texte;
  $("etat").classList.toggle("erreur", !!erreur);
}

function message(texte, succes) {
  const m = $("message");
  m.textContent = texte || "";
  m.hidden = !texte;
  m.classList.toggle("succes", !!succes);
  m.classList.toggle("refus", !succes);
}

// A token of 128 random bits that names this page to the server, kept across a reload of the tab.
function jetonPage() {
  let j = sessionStorage.getItem(CLE_PAGE);
  if (!/^[0-9a-f]{32}$/.test(j || "")) {
    const octets = new Uint8Array(16);
    crypto.getRandomValues(octets);
    j = Array.from(octets, o => o.toString(16).padStart(2, "0")).join("");
    sessionStorage.setItem(CLE_PAGE, j);
  }
  return j;
}

function lireAcces() {
  const fragment = new URLSearchParams(location.hash.slice(1));
  if (fragment.has("cage") || fragment.has("code")) {
    sessionStorage.setItem(CLE_ACCES, JSON.stringify({ cage: fragment.get("cage") || "", code: fragment.get("code") || "" }));
    // The code stays out of the history, the address bar and anything shared from it.
    history.replaceState(null, "", location.pathname);
  }
  try {
    const a = JSON.parse(sessionStorage.getItem(CLE_ACCES) || "{}");
    page.cage = /^[1-9][0-9]{0,3}$/.test(a.cage || "") ? Number(a.cage) : 0;
    page.code = /^[0-9]{1,12}$/.test(a.code || "") ? a.code : "";
  } catch (e) {
    page.cage = 0;
    page.code = "";
  }
}

// A refused code is never sent again by itself: each try counts towards the lock-out of the
// address, which the phones of a guest network share.
function demanderCode(texte) {
  page.refuse = true;
  message(texte, false);
  montrer("acces", true);
  montrer("combat", false);
  montrer("bloc-suivant", false);
  montrer("attente", false);
  $("champ-cage").value = page.cage ? String(page.cage) : "";
  $("champ-code").value = "";
  (page.cage ? $("champ-code") : $("champ-cage")).focus();
  etat("Code demandé", true);
}

function entetes(json) {
  const h = { "X-Korvalis-Code": page.code, "X-Korvalis-Page": page.jeton };
  if (json) h["Content-Type"] = "application/json";
  return h;
}

async function appeler(chemin, corps) {
  const options = { cache: "no-store", credentials: "omit", headers: entetes(corps !== undefined) };
  if (corps !== undefined) {
    options.method = "POST";
    options.body = JSON.stringify(corps);
  }
  const r = await fetch("/api/bord-cage/" + page.cage + chemin, options);
  let donnees = null;
  try {
    donnees = await r.json();
  } catch (e) {
    donnees = null;
  }
  return { statut: r.status, donnees };
}

function texteCombattant(c) {
  return c ? c.nom : "À déterminer";
}

function descriptionCombat(c) {
  return ["Combat " + c.numero, c.categorie, c.tour].filter(Boolean).join(" · ");
}

async function charger() {
  if (!page.cage || !page.code) {
    demanderCode("Entrez le numéro de la cage et son code d'accès.");
    return;
  }
  if (page.envoi) return;
  page.relire = false;
  let r;
  try {
    r = await appeler("");
  } catch (e) {
    etat("Connexion perdue, nouvel essai dans 3 s", true);
    setTimeout(charger, 3000);
    return;
  }
  if (r.statut === 403) {
    demanderCode(r.donnees && r.donnees.message ? r.donnees.message : "Code d'accès incorrect.");
    return;
  }
  if (r.statut !== 200 || !r.donnees || !r.donnees.succes) {
    const texte = r.donnees && r.donnees.message ? r.donnees.message : "Saisie au bord de la cage indisponible.";
    message(texte, false);
    montrer("combat", false);
    etat("Nouvel essai dans 5 s", true);
    setTimeout(charger, 5000);
    return;
  }
  montrer("acces", false);
  page.refuse = false;
  if (!r.donnees.lisible) {
    // A moment the file cannot be read (a copy, a lock): what the page shows stays, read again soon.
    etat("Lecture impossible pour l'instant, nouvel essai dans 3 s", true);
    setTimeout(charger, 3000);
    return;
  }
  etat("En direct", false);
  afficher(r.donnees);
}

function afficher(e) {
  page.etat = e;
  page.vainqueur = "";
  page.methode = null;
  $("titre").textContent = "Cage " + e.cage;
  document.title = "Cage " + e.cage + " — saisie";
  const c = e.en_cours;
  montrer("combat", !!c);
  montrer("attente", !c);
  if (!c) {
    $("attente").textContent = "Aucun combat à saisir sur cette cage pour l'instant.";
  } else {
    $("entete").textContent = descriptionCombat(c);
    for (const cote of ["rouge", "bleu"]) {
      const b = $("choix-" + cote);
      b.querySelector(".nom").textContent = texteCombattant(c[cote]);
      b.querySelector(".club").textContent = c[cote] ? c[cote].club : "";
      b.disabled = false;
      b.classList.remove("choisi");
      b.hidden = false;
    }
    etape("vainqueur");
  }
  const s = e.suivant;
  montrer("bloc-suivant", !!s);
  if (s) $("suivant").textContent = descriptionCombat(s) + " : " + texteCombattant(s.rouge) + " contre " + texteCombattant(s.bleu);
  page.annulable = e.annulable ? { saisie: e.annulable.saisie, fin: Date.now() + e.annulable.secondes * 1000 } : null;
  minuterAnnulation();
}

// The three steps: the winner's two buttons, then the methods, then the question.
function etape(quoi) {
  const c = page.etat && page.etat.en_cours;
  montrer("methodes", quoi === "methode");
  montrer("confirmation", quoi === "confirmation");
  montrer("retour", quoi !== "vainqueur");
  for (const cote of ["rouge", "bleu"]) {
    $("choix-" + cote).hidden = quoi !== "vainqueur" && page.vainqueur !== cote;
    $("choix-" + cote).disabled = quoi !== "vainqueur";
    $("choix-" + cote).classList.toggle("choisi", quoi !== "vainqueur" && page.vainqueur === cote);
  }
  if (quoi === "vainqueur") {
    page.vainqueur = "";
    page.methode = null;
    $("consigne").textContent = "Touchez le vainqueur.";
    if (page.relire) charger();
  } else if (quoi === "methode") {
    page.methode = null;
    $("consigne").textContent = "Méthode de victoire :";
    const m = $("methodes");
    while (m.firstChild) m.removeChild(m.firstChild);
    for (const libelle of page.etat.methodes) {
      const b = document.createElement("button");
      b.type = "button";
      b.className = "gros methode-choix";
      b.textContent = libelle;
      b.addEventListener("click", () => {
        page.methode = libelle;
        etape("confirmation");
      });
      m.appendChild(b);
    }
  } else {
    const nom = texteCombattant(c[page.vainqueur]);
    $("consigne").textContent = "";
    $("question").textContent = page.methode && page.methode !== NE_PAS_RENSEIGNER
      ? "Confirmer : " + nom + " gagne par " + page.methode + " ?"
      : "Confirmer : " + nom + " gagne ?";
    $("confirmer").disabled = false;
    $("confirmer").focus();
  }
}

async function envoyer() {
  const c = page.etat.en_cours;
  const corps = {
    combat: c.id,
    vainqueur: c[page.vainqueur].id,
    methode: page.methode || "",
    rouge: c.rouge ? c.rouge.id : null,
    bleu: c.bleu ? c.bleu.id : null,
  };
  page.envoi = true;
  $("confirmer").disabled = true;
  etat("Envoi…", false);
  let r;
  try {
    r = await appeler("/saisie", corps);
  } catch (e) {
    r = { statut: 0, donnees: null };
  }
  page.envoi = false;
  if (r.statut === 403 && r.donnees && r.donnees.message === "Code d'accès incorrect.") {
    demanderCode(r.donnees.message);
    return;
  }
  const d = r.donnees;
  message(d && d.message ? d.message : "Pas de réponse du serveur : vérifiez à la table centrale avant de saisir à nouveau.",
          !!(d && d.succes));
  await charger();
}

async function annuler() {
  if (!page.annulable || page.envoi) return;
  page.envoi = true;
  $("annuler").disabled = true;
  let r;
  try {
    r = await appeler("/annuler", { saisie: page.annulable.saisie });
  } catch (e) {
    r = { statut: 0, donnees: null };
  }
  page.envoi = false;
  $("annuler").disabled = false;
  const d = r.donnees;
  message(d && d.message ? d.message : "Pas de réponse du serveur : voyez la table centrale.", !!(d && d.succes));
  await charger();
}

// "Annuler ce résultat" stays for the two minutes the server gives, with the time left.
function minuterAnnulation() {
  clearTimeout(page.minuteur);
  const reste = page.annulable ? Math.ceil((page.annulable.fin - Date.now()) / 1000) : 0;
  const b = $("annuler");
  if (reste <= 0) {
    page.annulable = null;
    b.hidden = true;
    return;
  }
  b.hidden = false;
  b.textContent = "Annuler ce résultat (" + Math.floor(reste / 60) + ":" + String(reste % 60).padStart(2, "0") + ")";
  page.minuteur = setTimeout(minuterAnnulation, 1000);
}

// Told by the server when anything changed; a page in the middle of a choice reads again once
// back at the winner's step, so that the official's taps are never redrawn away.
function ecouter() {
  let ws;
  try {
    ws = new WebSocket((location.protocol === "https:" ? "wss://" : "ws://") + location.host + "/ws");
  } catch (e) {
    setTimeout(ecouter, 5000);
    return;
  }
  let premier = true;
  ws.onmessage = () => {
    if (premier) {
      premier = false;
      return;
    }
    if (page.envoi || page.refuse) return;
    if (page.vainqueur) page.relire = true;
    else charger();
  };
  ws.onclose = () => setTimeout(ecouter, 3000);
}

function demarrer() {
  page.jeton = jetonPage();
  lireAcces();
  for (const cote of ["rouge", "bleu"]) {
    $("choix-" + cote).addEventListener("click", () => {
      if (!page.etat || !page.etat.en_cours || !page.etat.en_cours[cote]) return;
      page.vainqueur = cote;
      etape("methode");
    });
  }
  $("retour").addEventListener("click", () => etape(page.methode !== null && !$("confirmation").hidden ? "methode" : "vainqueur"));
  $("confirmer").addEventListener("click", envoyer);
  $("annuler").addEventListener("click", annuler);
  $("acces").addEventListener("submit", ev => {
    ev.preventDefault();
    const cage = $("champ-cage").value.trim();
    const code = $("champ-code").value.trim();
    sessionStorage.setItem(CLE_ACCES, JSON.stringify({ cage, code }));
    lireAcces();
    page.refuse = false;
    message("", true);
    charger();
  });
  // An address with another cage or code opened in the same tab only changes the fragment.
  window.addEventListener("hashchange", () => {
    lireAcces();
    page.refuse = false;
    message("", true);
    charger();
  });
  charger();
  ecouter();
}

document.addEventListener("DOMContentLoaded", demarrer);
