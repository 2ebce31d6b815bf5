/*
 * Gives the detail pane's film fields their help tips, unless the ShowTooltips setting turns them
 * off. A fixed table pairs each field of the film page with a scheme and the lines of its text.
 * One factory then walks the table, switching its scheme for each entry and joining the lines into
 * one tip. The pane must already have built its film page, since the table reads that page's field
 * pointers.
 */
#include "mainwindow/PaneToolTips.h"

#include "mainwindow/DetailPane.h"
#include "mainwindow/clsToolTipFactory.h"
#include "mainwindow/detail/FilmPage.h"
#include "store/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>

namespace kestrova {

namespace {
using Scheme = clsToolTipFactory::Scheme;
// These are short aliases so each table row can name its scheme briefly. The identity fields (the
// two IDs and the two flags) use the second scheme.
constexpr Scheme kStandard = Scheme::Standard;
constexpr Scheme kIdentity = Scheme::Identity;
} // namespace

void assignPaneToolTips(DetailPane& pane) {
    // Any stored value other than exactly "1" turns the tips off. A setting that was never stored
    // reads as "1", so tips are on by default.
    if (Settings::read(QStringLiteral("Settings"), QStringLiteral("ShowTooltips"), QStringLiteral("1")) !=
        u"1")
        return;
    const FilmPage& page = pane.filmPage();
    // Each element is one field with its scheme and its lines of text. The array order is the
    // order in which the tips are assigned.
    const struct {
        QWidget* box;
        Scheme scheme;
        QStringList lines;
    } tips[] = {
        {page.index,
         kStandard,
         {"This field is a complement to the Movie # field.",
          "Use this field to store the index (or order) of your movies on a specific media.",
          "For example, if you have two movies on one VHS tape, set index 1 for the first movie and 2 for "
          "the "
          "second one.",
          "The same goes for other media where several movies can be stored."}},
        {page.runtime,
         kStandard,
         {"The length of the movie.", "Recommended use is to store the number of minutes.",
          "For example, if you have a movie that is 1 hour and 35 minutes, you store 95."}},
        {page.year, kStandard, {"Production year.", "Store as 4 digits."}},
        {page.upc,
         kStandard,
         {"The UPC code is the number below the barcode on the cover of your movie.",
          "The UPC code is either 10 or 12 digits depending on region.",
          "For examples of UPC codes select 'Search ZEMA' in the menu or press F7."}},
        {page.movieNo,
         kStandard,
         {"Use Movie # (or Movie number) to store the number of your movie.",
          "For VHS you can also use it to store the tape number. In that case you can complement with the "
          "Index "
          "field.",
          "Maximum length is 10."}},
        {page.media, kStandard, {"What media the movie is stored on."}},
        {page.mediaFile,
         kStandard,
         {"Media file type. A complementary field to media.",
          "This is the file type of the movie, for example AVI, VOB or MPG.",
          "Mostly used when storing movies on your computer hard drive.", "",
          "Observe that this combo is not loaded unless appropriate media is selected."}},
        {page.mediaCodec,
         kStandard,
         {"Media codec/origin. A complementary field to media.", "",
          "Observe that this combo is not loaded unless appropriate media is selected."}},
        {page.originalTitle, kStandard, {"Original title.", "Maximum length is 100."}},
        {page.tagline, kStandard, {"Tagline.", "Maximum length is 250."}},
        {page.title, kStandard, {"Movie title.", "Maximum length is 100."}},
        {page.imdbId,
         kIdentity,
         {"IMDb ID.", "This is the ID for the movie on IMDb.",
          "If ID exists, click on the IMDb button to visit IMDb.", "",
          "IMDb ID is always a 7 digit number."}},
        {page.zemabId,
         kIdentity,
         {"ZEMAb ID.", "This is the ID for the movie on ZEMAb.",
          "If ID exists, click on the ZEMAb button to visit ZEMAb.", "",
          "ZEMAb ID is always a 7 digit number."}},
        {page.online,
         kIdentity,
         {"ZEMAb Online flag.", "If SET this movie will be visible in your online movie collection."}},
        {page.newFlag,
         kIdentity,
         {"ZEMAb New flag.", "If SET this movie will get a NEW indicator in your online movie collection."}},
    };
    // One factory serves every row. Its scheme is set again before each assignment because
    // consecutive rows may use different schemes.
    clsToolTipFactory factory;
    for (const auto& tip : tips) {
        factory.setScheme(tip.scheme);
        // Lines are joined with CR LF, so an empty string in a row becomes a blank line in the
        // tip. For example, the media file tip has five lines, and the fourth is blank.
        factory.AssignToolTip(tip.box, tip.lines.join(QStringLiteral("\r\n")));
    }
}

} // namespace kestrova
