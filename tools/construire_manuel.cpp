// Builds the user manual PDF from its Markdown chapters and the pictures of the windows:
// an A4 document with a title page, a table of contents with page numbers, one chapter per file
// (in file-name order, each starting on a new page) and numbered pages. Qt only: QTextDocument reads
// the Markdown and lays the pages out, QPdfWriter writes them.
// Usage: construire_manuel CHAPITRES IMAGES ICONE SORTIE.pdf
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextTable>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QAbstractTextDocumentLayout>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "base/utils_paths.h"
#include "platform/fichier_sur.h"

namespace {

constexpr int RESOLUTION = 300;                 // dots per inch of the layout
constexpr double LARGEUR_ECRAN_REFERENCE = 1000;  // a window this wide fills the text width
const QColor BLEU("#214A63");
const QColor GRIS("#636e72");
const char* const TITRE_PIED = "KORVALIS — Manuel d'utilisation";

// A line of the table of contents: a chapter (level 1) or a section (level 2).
struct Entree {
  int niveau = 1;
  QString titre;
  QTextBlock bloc;
  int page = 0;  // in the document's own pages, from 0
};

QString lire_texte(const QString& chemin) {
  QFile f(chemin);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("chapitre illisible : " + chemin.toStdString());
  return QString::fromUtf8(f.readAll());
}

// French typography: the space inside « » and before : ; ? ! never breaks a line.
QString espaces_insecables(QString texte) {
  const QChar insecable(0x00A0);
  texte.replace(QStringLiteral("« "), QStringLiteral("«") + insecable);
  for (const char* signe : {" »", " :", " ;", " ?", " !"}) {
    texte.replace(QString::fromUtf8(signe), insecable + QString::fromUtf8(signe + 1));
  }
  return texte;
}

// Every chapter, in file-name order, one after the other.
QString lire_chapitres(const QString& dossier) {
  const QStringList fichiers = QDir(dossier).entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
  if (fichiers.isEmpty()) throw std::runtime_error("aucun chapitre dans " + dossier.toStdString());
  QString tout;
  for (const QString& f : fichiers) tout += lire_texte(dossier + QLatin1Char('/') + f) + QStringLiteral("\n\n");
  return espaces_insecables(tout);
}

class Manuel {
 public:
  Manuel(QPdfWriter& pdf, const QString& images) : pdf_(pdf), images_(images) {
    const QRect zone = pdf.pageLayout().paintRectPixels(RESOLUTION);
    largeur_ = zone.width();
    hauteur_ = zone.height();
    pied_ = hauteur_ / 22;
  }

  void construire(const QString& markdown) {
    preparer(corps_, markdown);
    styler_titres();
    styler_tableaux();
    remplacer_emojis();
    placer_images();
    corps_.setPageSize(QSizeF(largeur_, hauteur_corps()));
    garder_titres_avec_la_suite();
    reperer_entrees();
    // The table's page count does not depend on the numbers it shows (they keep one line each).
    preparer_table();
  }

  void ecrire(const QImage& icone) {
    QPainter p(&pdf_);
    page_de_titre(p, icone);
    int numero = 2;
    for (int i = 0; i < table_.pageCount(); ++i) {
      pdf_.newPage();
      dessiner_page(p, table_, i, numero++);
    }
    for (int i = 0; i < corps_.pageCount(); ++i) {
      pdf_.newPage();
      dessiner_page(p, corps_, i, numero++);
    }
    if (!p.end()) throw std::runtime_error("PDF non terminé");
  }

 private:
  double hauteur_corps() const { return hauteur_ - 2.0 * pied_; }

  void preparer(QTextDocument& doc, const QString& markdown) {
    doc.documentLayout()->setPaintDevice(&pdf_);
    QFont police(QStringLiteral("Liberation Sans"));
    police.setPointSizeF(10.5);
    doc.setDefaultFont(police);
    doc.setMarkdown(markdown);
  }

  // Chapters are numbered in file order (the text refers to them by number) and start on a new
  // page; titles in the program's blue.
  void styler_titres() {
    bool premier = true;
    int chapitre = 0;
    for (QTextBlock b = corps_.begin(); b.isValid(); b = b.next()) {
      const int niveau = b.blockFormat().headingLevel();
      if (niveau < 1 || niveau > 3) continue;
      QTextCursor c(b);
      if (niveau == 1) c.insertText(QStringLiteral("%1. ").arg(++chapitre));
      QTextBlockFormat fb = b.blockFormat();
      if (niveau == 1 && !premier) fb.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
      if (niveau == 1) fb.setBottomMargin(fb.bottomMargin() + 40);
      c.setBlockFormat(fb);
      premier = premier && niveau != 1;
      c.select(QTextCursor::BlockUnderCursor);
      QTextCharFormat fc;
      fc.setForeground(BLEU);
      c.mergeCharFormat(fc);
    }
  }

  // Tables across the text width, ruled, their heading row shaded.
  void styler_tableaux() {
    std::vector<QTextTable*> tableaux;
    std::vector<QTextFrame*> a_voir{corps_.rootFrame()};
    while (!a_voir.empty()) {
      QTextFrame* cadre = a_voir.back();
      a_voir.pop_back();
      if (auto* t = qobject_cast<QTextTable*>(cadre)) tableaux.push_back(t);
      for (QTextFrame* enfant : cadre->childFrames()) a_voir.push_back(enfant);
    }
    for (QTextTable* t : tableaux) {
      QTextTableFormat f = t->format();
      f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
      f.setBorder(1);
      f.setBorderBrush(QColor("#9aa7b0"));
      f.setBorderCollapse(true);
      f.setCellPadding(8);
      f.setCellSpacing(0);
      f.setHeaderRowCount(1);
      f.setTopMargin(20);
      f.setBottomMargin(30);
      t->setFormat(f);
      for (int col = 0; col < t->columns(); ++col) {
        QTextTableCell cellule = t->cellAt(0, col);
        QTextCharFormat fc = cellule.format();
        fc.setBackground(QColor("#E3ECF2"));
        fc.setFontWeight(QFont::Bold);
        cellule.setFormat(fc);
      }
    }
  }

  // The button symbols of the program are colour emoji, which a PDF cannot hold as text: each is
  // drawn once from the emoji font into a small picture and put in the text in its place.
  static bool est_emoji(char32_t c) {
    return c >= 0x1F000 || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF) ||
           (c >= 0x2300 && c <= 0x23FF);
  }
  static bool prolonge_emoji(char32_t c) {
    return c == 0xFE0F || c == 0x200D || (c >= 0x1F3FB && c <= 0x1F3FF);
  }

  QImage dessiner_emoji(const QString& emoji) {
    QImage image(136, 128, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    QFont police(QStringLiteral("Noto Color Emoji"));
    police.setPixelSize(109);
    p.setFont(police);
    p.drawText(image.rect(), Qt::AlignCenter, emoji);
    return image;
  }

  struct Emoji {
    int position = 0;
    int longueur = 0;
    QString texte;
    bool espace_apres = false;  // the space after it, made non-breaking: the symbol stays with its label
  };

  // Each emoji of the text with its joined parts (variation selector, skin tone, zero-width joiner).
  std::vector<Emoji> trouver_emojis() const {
    std::vector<Emoji> trouves;
    for (QTextBlock b = corps_.begin(); b.isValid(); b = b.next()) {
      const QString t = b.text();
      const auto point = [&t](int i) -> char32_t {
        if (t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate())
          return QChar::surrogateToUcs4(t[i], t[i + 1]);
        return t[i].unicode();
      };
      for (int i = 0; i < t.size();) {
        const char32_t c = point(i);
        int fin = i + (c > 0xFFFF ? 2 : 1);
        if (!est_emoji(c)) {
          i = fin;
          continue;
        }
        bool joint = false;  // after a zero-width joiner, the next emoji belongs to the same one
        while (fin < t.size()) {
          const char32_t suite = point(fin);
          if (!prolonge_emoji(suite) && !(joint && est_emoji(suite))) break;
          joint = suite == 0x200D;
          fin += suite > 0xFFFF ? 2 : 1;
        }
        trouves.push_back({b.position() + i, fin - i, t.mid(i, fin - i), fin < t.size() && t[fin] == QLatin1Char(' ')});
        i = fin;
      }
    }
    return trouves;
  }

  void remplacer_emojis() {
    const std::vector<Emoji> trouves = trouver_emojis();
    // In pixels of a 96 dpi screen, as Qt reads an image's size (the text font's own height).
    const double hauteur = QFontMetricsF(corps_.defaultFont()).height() * 0.85;
    // From the end, so that the positions still to replace do not move.
    for (auto it = trouves.rbegin(); it != trouves.rend(); ++it) {
      const QString nom = QStringLiteral("emoji:") + QString::fromLatin1(it->texte.toUtf8().toHex());
      if (corps_.resource(QTextDocument::ImageResource, QUrl(nom)).isNull()) {
        corps_.addResource(QTextDocument::ImageResource, QUrl(nom), dessiner_emoji(it->texte));
      }
      QTextCursor c(&corps_);
      c.setPosition(it->position);
      c.setPosition(it->position + it->longueur + (it->espace_apres ? 1 : 0), QTextCursor::KeepAnchor);
      const QTextCharFormat texte = c.charFormat();
      QTextImageFormat f;
      f.merge(texte);
      f.setName(nom);
      f.setHeight(hauteur);
      f.setWidth(hauteur * 136.0 / 128.0);
      f.setVerticalAlignment(QTextCharFormat::AlignBaseline);
      c.insertImage(f);
      if (it->espace_apres) c.insertText(QString(QChar(0x00A0)), texte);
    }
  }

  // Each picture loaded from the pictures folder and sized at one scale for all windows (a small
  // popup stays small beside a full window), never taller than half a page. Pictures written in one
  // paragraph stand side by side (the phone's screens of one sequence), each within its share of
  // the width, the rest left to the spaces between them. A missing picture stops the build: the
  // manual never ships with a hole.
  void placer_images() {
    struct Image {
      int position = 0;
      int longueur = 0;
      QTextImageFormat format;
      int voisines = 1;  // pictures of its paragraph, itself included
    };
    std::vector<Image> trouvees;
    for (QTextBlock b = corps_.begin(); b.isValid(); b = b.next()) {
      const std::size_t premiere = trouvees.size();
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.charFormat().isImageFormat() && !f.charFormat().toImageFormat().name().startsWith(QStringLiteral("emoji:")))
          trouvees.push_back({f.position(), f.length(), f.charFormat().toImageFormat()});
      }
      for (std::size_t i = premiere; i < trouvees.size(); ++i) trouvees[i].voisines = int(trouvees.size() - premiere);
    }
    // Qt reads an image's width and height in pixels of a 96 dpi screen and scales them itself to
    // the layout's resolution.
    const double echelle = largeur_ / LARGEUR_ECRAN_REFERENCE;
    const double vers_ecran = 96.0 / pdf_.logicalDpiY();
    for (Image& i : trouvees) {
      const QString nom = i.format.name();
      const QImage image(images_ + QLatin1Char('/') + nom);
      if (image.isNull()) throw std::runtime_error("image manquante : " + nom.toStdString());
      corps_.addResource(QTextDocument::ImageResource, QUrl(nom), image);
      // At most the text width (or its share of it), and half a page high.
      const double permise = i.voisines > 1 ? largeur_ * 0.9 / i.voisines : double(largeur_);
      const double reduction = std::min({echelle, permise / image.width(), hauteur_corps() * 0.5 / image.height()});
      const double l = image.width() * reduction;
      const double h = image.height() * reduction;
      i.format.setWidth(l * vers_ecran);
      i.format.setHeight(h * vers_ecran);
      QTextCursor c(&corps_);
      c.setPosition(i.position);
      c.setPosition(i.position + i.longueur, QTextCursor::KeepAnchor);
      c.setCharFormat(i.format);
      QTextBlockFormat centre = c.blockFormat();
      centre.setAlignment(Qt::AlignHCenter);
      c.setBlockFormat(centre);
    }
  }

  // A section title at the foot of a page, its text on the next one, moves to the next page too.
  // One title at a time, the whole document laid out again after each move (the layout's own
  // update after a format change does not move what follows across a page break).
  void garder_titres_avec_la_suite() {
    while (const auto titre = titre_en_bas_de_page()) {
      QTextCursor c(*titre);
      QTextBlockFormat f = titre->blockFormat();
      f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
      c.setBlockFormat(f);
      corps_.markContentsDirty(0, corps_.characterCount());
    }
  }

  std::optional<QTextBlock> titre_en_bas_de_page() {
    auto* disposition = corps_.documentLayout();
    for (QTextBlock b = corps_.begin(); b.isValid() && b.next().isValid(); b = b.next()) {
      if (b.blockFormat().headingLevel() < 2 || b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        continue;
      const QTextBlock suite = b.next();
      double bas_suite = disposition->blockBoundingRect(suite).top();
      if (suite.layout() && suite.layout()->lineCount() > 0) {
        const QTextLine l = suite.layout()->lineAt(0);
        bas_suite += l.y() + l.height();
      }
      const int page_titre = static_cast<int>(disposition->blockBoundingRect(b).top() / hauteur_corps());
      if (bas_suite > (page_titre + 1) * hauteur_corps()) return b;
    }
    return std::nullopt;
  }

  void reperer_entrees() {
    auto* disposition = corps_.documentLayout();
    for (QTextBlock b = corps_.begin(); b.isValid(); b = b.next()) {
      const int niveau = b.blockFormat().headingLevel();
      if (niveau != 1 && niveau != 2) continue;
      double haut = disposition->blockBoundingRect(b).top();
      if (b.layout() && b.layout()->lineCount() > 0) haut += b.layout()->lineAt(0).y();
      entrees_.push_back({niveau, b.text().remove(QChar::ObjectReplacementCharacter).trimmed(), b, static_cast<int>(haut / hauteur_corps())});
    }
  }

  void preparer_table() {
    const auto html = [&](int decalage) {
      QString h = QStringLiteral("<h1 style=\"color:%1\">Table des matières</h1><table width=\"100%\" cellspacing=\"0\" "
                                 "cellpadding=\"3\">")
                      .arg(BLEU.name());
      for (const Entree& e : entrees_) {
        const QString titre = e.titre.toHtmlEscaped();
        const QString style = e.niveau == 1 ? QStringLiteral("font-weight:bold; padding-top:8px")
                                            : QStringLiteral("padding-left:28px");
        h += QStringLiteral("<tr><td style=\"%1\">%2</td><td align=\"right\" style=\"%1\">%3</td></tr>")
                 .arg(style, titre, QString::number(e.page + decalage));
      }
      return h + QStringLiteral("</table>");
    };
    const auto composer = [&](int decalage) {
      table_.clear();
      table_.documentLayout()->setPaintDevice(&pdf_);
      table_.setDefaultFont(corps_.defaultFont());
      table_.setPageSize(QSizeF(largeur_, hauteur_corps()));
      table_.setHtml(html(decalage));
    };
    composer(0);
    // Page 1 is the title page, then the table's own pages, then the chapters.
    composer(2 + table_.pageCount());
  }

  void page_de_titre(QPainter& p, const QImage& icone) {
    const int cote = largeur_ / 4;
    if (!icone.isNull()) p.drawImage(QRect((largeur_ - cote) / 2, hauteur_ / 5, cote, cote), icone);
    QFont grand(QStringLiteral("Liberation Sans"));
    grand.setBold(true);
    grand.setPointSize(36);
    p.setFont(grand);
    p.setPen(BLEU);
    const int y = hauteur_ / 5 + cote + hauteur_ / 20;
    p.drawText(QRect(0, y, largeur_, hauteur_ / 12), Qt::AlignCenter, QStringLiteral("KORVALIS"));
    QFont moyen(QStringLiteral("Liberation Sans"));
    moyen.setPointSize(20);
    p.setFont(moyen);
    p.drawText(QRect(0, y + hauteur_ / 12, largeur_, hauteur_ / 16), Qt::AlignCenter,
               QStringLiteral("Manuel d'utilisation"));
    QFont petit(QStringLiteral("Liberation Sans"));
    petit.setPointSize(12);
    p.setFont(petit);
    p.setPen(GRIS);
    p.drawText(QRect(0, y + hauteur_ / 12 + hauteur_ / 16, largeur_, hauteur_ / 12), Qt::AlignCenter,
               QStringLiteral("Gestion de rencontres en sports de combat\nVersion %1").arg(QStringLiteral(KORVALIS_VERSION)));
  }

  // One page of a laid-out document, with the footer under it.
  void dessiner_page(QPainter& p, QTextDocument& doc, int index, int numero) {
    const double h = hauteur_corps();
    p.save();
    p.translate(0, -index * h);
    QAbstractTextDocumentLayout::PaintContext contexte;
    contexte.clip = QRectF(0, index * h, largeur_, h);
    p.setClipRect(contexte.clip);
    doc.documentLayout()->draw(&p, contexte);
    p.restore();

    QFont police(QStringLiteral("Liberation Sans"));
    police.setPointSize(8);
    p.setFont(police);
    p.setPen(GRIS);
    const QRect pied(0, hauteur_ - pied_, largeur_, pied_);
    p.drawLine(0, pied.top(), largeur_, pied.top());
    p.drawText(pied, Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(TITRE_PIED));
    p.drawText(pied, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Page %1").arg(numero));
  }

  QPdfWriter& pdf_;
  QString images_;
  int largeur_ = 0;
  int hauteur_ = 0;
  int pied_ = 0;
  QTextDocument corps_;
  QTextDocument table_;
  std::vector<Entree> entrees_;
};

QImage lire_icone(const QString& chemin) {
  QImageReader lecteur(chemin);
  QImage meilleure;
  // The largest size of the .ico.
  do {
    const QImage i = lecteur.read();
    if (i.width() > meilleure.width()) meilleure = i;
  } while (lecteur.jumpToNextImage());
  return meilleure;
}

void construire(const QString& chapitres, const QString& images, const QString& icone,
                const std::filesystem::path& temporaire) {
  QPdfWriter pdf(QString::fromStdString(korvalis::vers_utf8(temporaire)));
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setPageMargins(QMarginsF(20, 18, 20, 14), QPageLayout::Millimeter);
  pdf.setResolution(RESOLUTION);
  pdf.setTitle(QString::fromUtf8(TITRE_PIED));
  pdf.setCreator(QStringLiteral("KORVALIS"));
  Manuel manuel(pdf, images);
  manuel.construire(lire_chapitres(chapitres));
  manuel.ecrire(lire_icone(icone));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: construire_manuel CHAPITRES IMAGES ICONE SORTIE.pdf\n";
    return 2;
  }
  QGuiApplication app(argc, argv);
  std::string erreur;
  const bool ok = korvalis::remplacer_par_fichier_temporaire(
      korvalis::depuis_utf8(argv[4]),
      [&](const std::filesystem::path& temporaire, std::string* raison) {
        try {
          construire(QString::fromUtf8(argv[1]), QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]), temporaire);
          return true;
        } catch (const std::exception& e) {
          if (raison) *raison = e.what();
          return false;
        }
      },
      &erreur);
  if (!ok) std::cerr << "construire_manuel: " << erreur << "\n";
  return ok ? 0 : 1;
}
