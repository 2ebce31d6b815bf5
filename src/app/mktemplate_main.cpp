// Builds the template of an empty collection from the schema source.
#include "store/KestrovaError.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <cstdio>

using namespace kestrova;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exactly one argument, the output path, is accepted. Anything else exits with 2, as a usage
    // error.
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: kestrova-mktemplate OUTPUT\n");
        return 2;
    }
    try {
        // A KestrovaError from writing the template is printed, and the exit status is 1.
        Schema::writeTemplate(Schema::current(), args[1]);
    } catch (const KestrovaError& e) {
        std::fprintf(stderr, "kestrova-mktemplate: %s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}
