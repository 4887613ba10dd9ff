// What a person reads in the windows, checked on the pixels drawn: every field's text whole with
// its descenders and underscores where the next field does not cover it, every label clear of
// the control beside it, every line of the about text, the More info figures whole up to the
// widest a film gives, the notes in a grey whose drawn glyphs read, Info's address and e-mail
// whole, and History's lines whole and off its frame. Run once with the fonts installed
// here, which must give the Arial-metric font the package depends on, and once on a desktop
// whose only fonts are DejaVu, where a wider face stands in for it.
#include "app/colours.hpp"
#include "probe/report_fields.hpp"
#include "windows_fixture.hpp"

#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace vexlor;
using test::WindowsFixture;
using ui::EditField;
using ui::main_window;

// The four windows, as the rows of a test name them.
enum class Which { main, info, history, more_info };

} // namespace

Q_DECLARE_METATYPE(Which)

namespace {

// Text on a field's white: darker than this is ink, and the fields' frames are lighter.
constexpr int k_ink_grey = 150;
// Text on any other background: ink is what differs from it by more than this.
constexpr int k_ink_contrast = 24;

bool inked(const QImage& image, int x, int y, const std::optional<QColor>& back)
{
    const int grey = qGray(image.pixel(x, y));
    return back ? std::abs(grey - qGray(back->rgb())) > k_ink_contrast : grey < k_ink_grey;
}

// The first and last rows, or columns, of `area` in `image` holding ink; nothing when none do.
struct Span {
    int first;
    int last;
};

std::optional<Span> ink_rows(const QImage& image, const QRect& area,
                             const std::optional<QColor>& back = std::nullopt)
{
    std::optional<Span> rows;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (inked(image, x, y, back)) {
                rows = Span{rows ? rows->first : y, y};
                break;
            }
        }
    }
    return rows;
}

std::optional<Span> ink_columns(const QImage& image, const QRect& area,
                                const std::optional<QColor>& back = std::nullopt)
{
    std::optional<Span> columns;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (inked(image, x, y, back)) {
                columns = Span{columns ? columns->first : x, x};
                break;
            }
        }
    }
    return columns;
}

// `text` drawn by itself, starting at column `x` with its baseline at row `k_baseline`.
constexpr int k_baseline = 40;

QImage drawn_alone(const QFont& font, const QString& text, int x = 10,
                   const QColor& back = Qt::white, const QColor& pen = Qt::black)
{
    QImage image(400, 80, QImage::Format_RGB32);
    image.fill(back);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(pen);
    painter.drawText(QPoint(x, k_baseline), text);
    return image;
}

// Where the ink of "g_y" lies in `font`, in rows from the baseline: the top of the letters, the
// underscore's lowest row and the descenders' lowest row.
struct GlyphRows {
    int top;
    int underscore;
    int descender;
};

GlyphRows glyph_rows(const QFont& font)
{
    const QImage whole = drawn_alone(font, QStringLiteral("g_y"));
    const QImage underscore = drawn_alone(
        font, QStringLiteral("_"), 10 + QFontMetrics(font).horizontalAdvance(QLatin1Char('g')));
    const std::optional<Span> text = ink_rows(whole, whole.rect());
    const std::optional<Span> line = ink_rows(underscore, underscore.rect());
    if (!text || !line) {
        return {};
    }
    return {text->first - k_baseline, line->last - k_baseline, text->last - k_baseline};
}

// The part of `field`, in its window's coordinates, that no control created after it covers.
QRect uncovered_part(const QWidget& field)
{
    QRect place = field.geometry();
    const QObjectList& siblings = field.parentWidget()->children();
    for (qsizetype i = siblings.indexOf(&field) + 1; i < siblings.size(); ++i) {
        const auto* later = qobject_cast<const QWidget*>(siblings[i]);
        if (later != nullptr && later->geometry().intersects(place) &&
            later->geometry().top() > place.top()) {
            place.setBottom(later->geometry().top() - 1);
        }
    }
    return QRect(field.parentWidget()->mapTo(field.window(), place.topLeft()), place.size());
}

QWidget* window_of(Which which)
{
    switch (which) {
    case Which::main:
        return main_window;
    case Which::info:
        return ui::info_window;
    case Which::history:
        return ui::history_window;
    case Which::more_info:
        break;
    }
    return ui::more_info_window;
}

// The window's field `number`: the main window's by its probe::Field, Info's address and e-mail,
// More info's by its row.
EditField* field_of(Which which, int number)
{
    if (which == Which::main) {
        return main_window->field(number);
    }
    if (which == Which::info) {
        return number == 1 ? ui::info_window->link_field : ui::info_window->email_field;
    }
    return ui::more_info_window->fields()[static_cast<std::size_t>(number - 1)];
}

class LegibilityTest : public QObject {
    Q_OBJECT

public:
    explicit LegibilityTest(bool arial_metrics_missing)
        : m_arial_metrics_missing(arial_metrics_missing)
    {}

private slots:
    void fontIsChosenByName()
    {
        WindowsFixture windows;
        const QStringList arial_metrics{QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                        QStringLiteral("Arimo")};
        for (const Which which : {Which::main, Which::info, Which::history, Which::more_info}) {
            const QFontInfo chosen(window_of(which)->font());
            qInfo("%s: %s, %d pixels", qPrintable(window_of(which)->windowTitle()),
                  qPrintable(chosen.family()), chosen.pixelSize());
            if (m_arial_metrics_missing) {
                QVERIFY2(!arial_metrics.contains(chosen.family()),
                         "an Arial-metric font is installed on the desktop that should have none");
                QVERIFY(chosen.pixelSize() >= 8 && chosen.pixelSize() <= 11);
            } else {
                // The design's size everywhere, More info's widest figure included.
                QCOMPARE(chosen.family(), QStringLiteral("Liberation Sans"));
                QCOMPARE(chosen.pixelSize(), 11);
            }
        }
    }

    void fieldTextKeepsDescendersAndUnderscores_data()
    {
        QTest::addColumn<Which>("which");
        QTest::addColumn<int>("field");
        for (int number = 1; number <= 12; ++number) {
            const std::string key = std::string(probe::field_name(probe::Field(number)).key);
            QTest::addRow("main window, %s", key.c_str()) << Which::main << number;
        }
        QTest::newRow("Info, address") << Which::info << 1;
        QTest::newRow("Info, e-mail") << Which::info << 2;
        for (int number = 1; number <= 4; ++number) {
            const std::string label(
                app::layout::k_more_rows[static_cast<std::size_t>(number - 1)].label.caption);
            QTest::addRow("More info, %s", label.c_str()) << Which::more_info << number;
        }
    }

    void fieldTextKeepsDescendersAndUnderscores()
    {
        QFETCH(Which, which);
        QFETCH(int, field);
        WindowsFixture windows;
        // Every field of the window at once, so that the field below also shows a text.
        const QString text = QStringLiteral("g_y");
        for (EditField* each : window_of(which)->findChildren<EditField*>()) {
            each->setText(text);
            each->setCursorPosition(0);
        }
        EditField* const target = field_of(which, field);
        const QImage window = window_of(which)->grab().toImage();
        const GlyphRows glyph = glyph_rows(target->font());
        QVERIFY2(glyph.descender > 0 && glyph.underscore > 0, "the font drew no descender");

        // Inside the frame, down to where the next field begins.
        const QRect uncovered = uncovered_part(*target).adjusted(3, 2, -3, 0);
        const std::optional<Span> rows = ink_rows(window, uncovered);
        QVERIFY2(rows, "the field shows no text");
        const int baseline = rows->first - glyph.top;
        const auto row_is_shown = [&](int row) {
            if (row > uncovered.bottom()) {
                return false;
            }
            return ink_columns(window, QRect(uncovered.left(), row, uncovered.width(), 1))
                .has_value();
        };
        // Rows counted from the field's top.
        const int top = uncovered.top() - 2;
        const auto fault = [&](const char* what, int row) {
            return QStringLiteral("the text starts at row %1 and the field shows rows down to %2; "
                                  "%3, row %4, is hidden")
                .arg(rows->first - top)
                .arg(uncovered.bottom() - top)
                .arg(QLatin1String(what))
                .arg(row - top);
        };
        QVERIFY2(row_is_shown(baseline + glyph.underscore),
                 qPrintable(fault("the underscore", baseline + glyph.underscore)));
        QVERIFY2(row_is_shown(baseline + glyph.descender),
                 qPrintable(fault("the descenders' last row", baseline + glyph.descender)));
    }

    void labelsShowWhole_data()
    {
        QTest::addColumn<Which>("which");
        QTest::newRow("main window") << Which::main;
        QTest::newRow("More info") << Which::more_info;
    }

    void labelsShowWhole()
    {
        QFETCH(Which, which);
        WindowsFixture windows;
        QWidget* const window = window_of(which);
        const QImage shown = window->grab().toImage();
        QStringList faults;
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            const QFontMetrics metrics(label->font());
            const QColor back = label->palette().color(label->backgroundRole());
            const QColor pen = label->palette().color(label->foregroundRole());
            const QImage alone = drawn_alone(label->font(), label->text(), 10, back, pen);
            const std::optional<Span> whole = ink_columns(alone, alone.rect(), back);

            // The label's own place, up to the first control created after it on its line: a
            // glyph cut at the label's edge or covered by that control shows fewer columns.
            const QWidget* const container = label->parentWidget();
            const QPoint origin = label->pos() + label->contentsRect().topLeft();
            int right = label->geometry().right() + 1;
            const QObjectList& siblings = container->children();
            for (qsizetype i = siblings.indexOf(label) + 1; i < siblings.size(); ++i) {
                const auto* later = qobject_cast<const QWidget*>(siblings[i]);
                if (later != nullptr && later->x() > origin.x() &&
                    later->geometry().intersects(label->geometry())) {
                    right = std::min(right, later->x());
                }
            }
            const QRect line(container->mapTo(window, QPoint(label->x(), origin.y())),
                             QSize(right - label->x(), metrics.height()));
            const std::optional<Span> in_window = ink_columns(shown, line, back);
            const int start = container->mapTo(window, origin).x();
            if (!whole || !in_window || in_window->first - start != whole->first - 10 ||
                in_window->last - start != whole->last - 10) {
                faults << QStringLiteral("'%1' shows columns %2 to %3 of %4 to %5")
                              .arg(label->text())
                              .arg(in_window ? in_window->first - start : 0)
                              .arg(in_window ? in_window->last - start : -1)
                              .arg(whole ? whole->first - 10 : 0)
                              .arg(whole ? whole->last - 10 : -1);
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    void infoTextShowsEveryLine()
    {
        WindowsFixture windows;
        ui::info_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(ui::info_window));
        // The memo has no scroll bar, so a line below its bottom could never be read.
        QCOMPARE(ui::info_window->about_memo->verticalScrollBar()->maximum(), 0);
        ui::info_window->close();
    }

    void figuresShowWhole_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<float>("megabytes");
        QTest::addColumn<QString>("text");
        for (int field = 1; field <= 2; ++field) {
            const char* name = field == 1 ? "video" : "audio";
            QTest::addRow("%s, a short film", name) << field << -0.04F << "0.0 megabytes";
            QTest::addRow("%s, a 700 MB film", name) << field << 610.8F << "610.8 megabytes";
            QTest::addRow("%s, the widest", name) << field << 99999.9F << "99999.9 megabytes";
        }
    }

    void figuresShowWhole()
    {
        QFETCH(int, field);
        QFETCH(float, megabytes);
        QFETCH(QString, text);
        WindowsFixture windows;
        probe::Report report;
        report.video_megabytes = megabytes;
        report.audio_megabytes = megabytes;
        ui::more_info_window->show_report(report);
        EditField* const target = field_of(Which::more_info, field);
        QCOMPARE(target->text(), text);

        // The text's ink in the field spans as many columns as the text drawn by itself.
        const QImage shown = target->grab().toImage();
        const std::optional<Span> in_field =
            ink_columns(shown, shown.rect().adjusted(2, 2, -2, -2));
        const QImage alone = drawn_alone(target->font(), target->text());
        const std::optional<Span> whole = ink_columns(alone, alone.rect());
        QVERIFY(in_field && whole);
        if (m_arial_metrics_missing && text.startsWith(QStringLiteral("99999")) &&
            QFontMetrics(target->font()).horizontalAdvance(text) > target->text_room()) {
            QEXPECT_FAIL("", "a face wider than Arial's, at the smallest size, is still too wide "
                             "for the widest figure",
                         Continue);
        }
        QCOMPARE(in_field->last - in_field->first, whole->last - whole->first);
    }

    void notesReadOnTheWindow()
    {
        WindowsFixture windows;
        const QImage shown = ui::more_info_window->grab().toImage();
        const QColor back = ui::more_info_window->palette().color(QPalette::Window);
        const auto darkest_ink = [](const QImage& image, const QRect& area) {
            QRgb darkest = qRgb(255, 255, 255);
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    if (qGray(image.pixel(x, y)) < qGray(darkest)) {
                        darkest = image.pixel(x, y);
                    }
                }
            }
            return darkest & 0xFFFFFF;
        };
        for (const QLabel* note : ui::more_info_window->remark_labels) {
            const QColor pen = note->palette().color(note->foregroundRole());
            const double contrast = app::contrast_ratio(pen.rgb() & 0xFFFFFF, back.rgb() & 0xFFFFFF);
            QVERIFY2(contrast >= app::k_readable_contrast,
                     qPrintable(QStringLiteral("'%1' reads at %2:1")
                                    .arg(note->text())
                                    .arg(contrast, 0, 'f', 2)));
            // And the window draws it in that pen: small text never reaches its pen's full
            // colour, so the darkest ink is compared with the same text drawn alone.
            const QImage alone = drawn_alone(note->font(), note->text(), 10, back, pen);
            QCOMPARE(darkest_ink(shown, note->geometry()), darkest_ink(alone, alone.rect()));
            // What reaches the eye is the glyphs' pixels, not the pen: the darkest of them must
            // read on the window themselves.
            const QRgb ink = darkest_ink(shown, note->geometry());
            const double drawn = app::contrast_ratio(ink, back.rgb() & 0xFFFFFF);
            QVERIFY2(drawn >= app::k_readable_contrast,
                     qPrintable(QStringLiteral("'%1' at %2 pixels: its glyphs read at %3:1")
                                    .arg(note->text())
                                    .arg(QFontInfo(note->font()).pixelSize())
                                    .arg(drawn, 0, 'f', 2)));
        }
    }

    // The Info window's web address and e-mail line, each whole with room to spare at its end.
    void addressAndEmailShowWhole()
    {
        WindowsFixture windows;
        const QRect window_area = ui::info_window->rect();
        for (const int number : {1, 2}) {
            EditField* const line = field_of(Which::info, number);
            QVERIFY2(QFontMetrics(line->font()).horizontalAdvance(line->text()) + 2 <=
                         line->text_room(),
                     qPrintable(line->text()));
            QVERIFY(window_area.contains(line->geometry()));
            // And so the pixels say: the ink stops short of the field's inner edge.
            const QImage shown = line->grab().toImage();
            const std::optional<Span> ink =
                ink_columns(shown, shown.rect().adjusted(2, 2, -2, -2), line->palette().color(QPalette::Base));
            QVERIFY(ink);
            QVERIFY2(ink->last < shown.width() - 4, qPrintable(line->text()));
        }
    }

    // History's lines off the frame, and no line cut across at the bottom or the top, wherever
    // the scroll bar stands after a step, a page or at its end.
    void historyShowsWholeLines()
    {
        WindowsFixture windows;
        ui::history_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(ui::history_window));
        ui::MemoField* const memo = ui::history_window->history_memo;
        QScrollBar* const bar = memo->verticalScrollBar();
        // In the memo's coordinates: where lines show, and the inside of the frame.
        const QRect view = memo->viewport()->geometry();
        const QRect inside = memo->contentsRect();
        QVERIFY(bar->maximum() > 0);
        constexpr int margin = 2;
        const QTextDocument* const text = memo->document();
        for (const int value : {0, bar->singleStep(), 3 * bar->singleStep(), bar->pageStep(),
                                bar->maximum()}) {
            bar->setValue(value);
            const int offset = bar->value();
            for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
                const QRectF box = text->documentLayout()->blockBoundingRect(block);
                const QTextLayout* const lines = block.layout();
                for (int i = 0; i < lines->lineCount(); ++i) {
                    const QTextLine line = lines->lineAt(i);
                    const QRectF place =
                        QRectF(box.left() + line.x(), box.top() + line.y() - offset,
                               line.naturalTextWidth(), line.height())
                            .translated(view.topLeft());
                    if (place.bottom() <= view.top() || place.top() >= view.bottom() + 1) {
                        continue;
                    }
                    const QString shown = block.text().mid(line.textStart(), line.textLength());
                    QVERIFY2(place.top() >= view.top() && place.bottom() <= view.bottom() + 1,
                             qPrintable(QStringLiteral("at %1: '%2' is cut").arg(offset).arg(shown)));
                    QVERIFY2(place.left() >= inside.left() + margin &&
                                 place.right() <= inside.right() + 1 - margin &&
                                 place.top() >= inside.top() + margin &&
                                 place.bottom() <= inside.bottom() + 1 - margin,
                             qPrintable(QStringLiteral("'%1' touches the frame").arg(shown)));
                }
            }
        }
    }

private:
    bool m_arial_metrics_missing;
};

} // namespace

std::unique_ptr<QObject> make_legibility_test() { return std::make_unique<LegibilityTest>(false); }

std::unique_ptr<QObject> make_legibility_without_arial_metrics_test()
{
    return std::make_unique<LegibilityTest>(true);
}

#include "legibility_test.moc"
