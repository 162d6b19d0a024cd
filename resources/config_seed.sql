-- Reference data of the shipped configuration database. The schema and the ten default victory
-- methods come from the program itself; this file adds disciplines, categories and links, and sets
-- the family of each method (what the post-competition figures count).
-- Category labels are unique over the whole table, so non-MMA labels start with the discipline.

INSERT INTO disciplines (code, nom) VALUES
  ('MMA', 'MMA'),
  ('GRAP', 'Grappling'),
  ('K1', 'Kick-boxing K1'),
  ('PANC', 'Pancrace');

-- code of the discipline, label, rounds, seconds per round, seconds of rest after each round
CREATE TEMP TABLE seed_categories (code TEXT, libelle TEXT, rounds INTEGER, duree_round INTEGER, repos INTEGER);
INSERT INTO seed_categories VALUES
  ('MMA', 'Senior H -57 kg', 3, 180, 60),
  ('MMA', 'Senior H -61 kg', 3, 180, 60),
  ('MMA', 'Senior H -66 kg', 3, 180, 60),
  ('MMA', 'Senior H -70 kg', 3, 180, 60),
  ('MMA', 'Senior H -77 kg', 3, 180, 60),
  ('MMA', 'Senior H -84 kg', 3, 180, 60),
  ('MMA', 'Senior H -93 kg', 3, 180, 60),
  ('MMA', 'Senior H -120 kg', 3, 180, 60),
  ('MMA', 'Senior F -52 kg', 3, 180, 60),
  ('MMA', 'Senior F -57 kg', 3, 180, 60),
  ('MMA', 'Senior F -61 kg', 3, 180, 60),
  ('MMA', 'Senior F -66 kg', 3, 180, 60),
  ('MMA', 'Junior H -61 kg', 3, 120, 60),
  ('MMA', 'Junior H -66 kg', 3, 120, 60),
  ('MMA', 'Junior H -70 kg', 3, 120, 60),
  ('MMA', 'Junior H -77 kg', 3, 120, 60),
  ('GRAP', 'Grappling Senior H -62 kg', 1, 360, 0),
  ('GRAP', 'Grappling Senior H -70 kg', 1, 360, 0),
  ('GRAP', 'Grappling Senior H -77 kg', 1, 360, 0),
  ('GRAP', 'Grappling Senior H -84 kg', 1, 360, 0),
  ('GRAP', 'Grappling Senior H -92 kg', 1, 360, 0),
  ('GRAP', 'Grappling Senior H +92 kg', 1, 360, 0),
  ('GRAP', 'Grappling Senior F -53 kg', 1, 360, 0),
  ('GRAP', 'Grappling Senior F -58 kg', 1, 360, 0),
  ('GRAP', 'Grappling Senior F -64 kg', 1, 360, 0),
  ('GRAP', 'Grappling Senior F +64 kg', 1, 360, 0),
  ('GRAP', 'Grappling Junior H -62 kg', 1, 240, 0),
  ('GRAP', 'Grappling Junior H -70 kg', 1, 240, 0),
  ('GRAP', 'Grappling Junior H -77 kg', 1, 240, 0),
  ('K1', 'K1 Senior H -60 kg', 3, 120, 60),
  ('K1', 'K1 Senior H -65 kg', 3, 120, 60),
  ('K1', 'K1 Senior H -70 kg', 3, 120, 60),
  ('K1', 'K1 Senior H -75 kg', 3, 120, 60),
  ('K1', 'K1 Senior H -81 kg', 3, 120, 60),
  ('K1', 'K1 Senior H -86 kg', 3, 120, 60),
  ('K1', 'K1 Senior H -91 kg', 3, 120, 60),
  ('K1', 'K1 Senior H +91 kg', 3, 120, 60),
  ('K1', 'K1 Senior F -52 kg', 3, 120, 60),
  ('K1', 'K1 Senior F -56 kg', 3, 120, 60),
  ('K1', 'K1 Senior F -60 kg', 3, 120, 60),
  ('K1', 'K1 Senior F -65 kg', 3, 120, 60),
  ('K1', 'K1 Junior H -60 kg', 3, 90, 60),
  ('K1', 'K1 Junior H -65 kg', 3, 90, 60),
  ('K1', 'K1 Junior H -71 kg', 3, 90, 60),
  ('PANC', 'Pancrace Senior H -65 kg', 2, 180, 60),
  ('PANC', 'Pancrace Senior H -70 kg', 2, 180, 60),
  ('PANC', 'Pancrace Senior H -75 kg', 2, 180, 60),
  ('PANC', 'Pancrace Senior H -80 kg', 2, 180, 60),
  ('PANC', 'Pancrace Senior H -85 kg', 2, 180, 60),
  ('PANC', 'Pancrace Senior H -90 kg', 2, 180, 60),
  ('PANC', 'Pancrace Senior H +90 kg', 2, 180, 60),
  ('PANC', 'Pancrace Senior F -55 kg', 2, 180, 60),
  ('PANC', 'Pancrace Senior F -60 kg', 2, 180, 60),
  ('PANC', 'Pancrace Senior F -65 kg', 2, 180, 60);
INSERT INTO categories_maitres (discipline_id, libelle, rounds, duree_round, repos)
  SELECT d.id, s.libelle, s.rounds, s.duree_round, s.repos
  FROM seed_categories s JOIN disciplines d ON d.code = s.code ORDER BY s.rowid;

-- family of each victory method
CREATE TEMP TABLE seed_familles (libelle TEXT, famille TEXT);
INSERT INTO seed_familles VALUES
  ('Décision unanime', 'Décision'),
  ('Décision à la majorité', 'Décision'),
  ('Décision partagée', 'Décision'),
  ('Soumission', 'Soumission'),
  ('Soumission technique', 'Soumission'),
  ('Knock Down (KO)', 'KO/TKO'),
  ('TKO / Arrêt arbitre', 'KO/TKO'),
  ('Disqualification', 'Disqualification'),
  ('Abandon', 'Forfait'),
  ('Forfait', 'Forfait');
UPDATE methode_victoire
  SET famille = (SELECT f.famille FROM seed_familles f WHERE f.libelle = methode_victoire.libelle)
  WHERE libelle IN (SELECT libelle FROM seed_familles);

-- victory methods offered by each discipline, in the order of the picker
CREATE TEMP TABLE seed_liens (code TEXT, libelle TEXT, ordre INTEGER);
INSERT INTO seed_liens VALUES
  ('MMA', 'Décision unanime', 1),
  ('MMA', 'Décision à la majorité', 2),
  ('MMA', 'Décision partagée', 3),
  ('MMA', 'Soumission', 4),
  ('MMA', 'Soumission technique', 5),
  ('MMA', 'Knock Down (KO)', 6),
  ('MMA', 'TKO / Arrêt arbitre', 7),
  ('MMA', 'Disqualification', 8),
  ('MMA', 'Abandon', 9),
  ('MMA', 'Forfait', 10),
  ('GRAP', 'Soumission', 1),
  ('GRAP', 'Décision unanime', 2),
  ('GRAP', 'Décision à la majorité', 3),
  ('GRAP', 'Décision partagée', 4),
  ('GRAP', 'Disqualification', 5),
  ('GRAP', 'Abandon', 6),
  ('GRAP', 'Forfait', 7),
  ('K1', 'Knock Down (KO)', 1),
  ('K1', 'TKO / Arrêt arbitre', 2),
  ('K1', 'Décision unanime', 3),
  ('K1', 'Décision à la majorité', 4),
  ('K1', 'Décision partagée', 5),
  ('K1', 'Disqualification', 6),
  ('K1', 'Abandon', 7),
  ('K1', 'Forfait', 8),
  ('PANC', 'Soumission', 1),
  ('PANC', 'Soumission technique', 2),
  ('PANC', 'Knock Down (KO)', 3),
  ('PANC', 'TKO / Arrêt arbitre', 4),
  ('PANC', 'Décision unanime', 5),
  ('PANC', 'Décision à la majorité', 6),
  ('PANC', 'Décision partagée', 7),
  ('PANC', 'Disqualification', 8),
  ('PANC', 'Abandon', 9),
  ('PANC', 'Forfait', 10);
INSERT INTO disciplines_methodes (discipline_id, methode_id, actif, ordre)
  SELECT d.id, m.id, 1, s.ordre
  FROM seed_liens s
  JOIN disciplines d ON d.code = s.code
  JOIN methode_victoire m ON m.libelle = s.libelle
  ORDER BY s.rowid;

DROP TABLE seed_categories;
DROP TABLE seed_liens;
DROP TABLE seed_familles;
