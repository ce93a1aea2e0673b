/*
 * Tries every recognition row in table order without stopping at a match, so a later match
 * overwrites the run an earlier one set.
 */
#include "trainer/checks/checks.h"

#include "trainer/checks/recognition_table.h"
#include "trainer/checks/recognizer.h"

namespace trainer {

int RunRecognizers(Console& c) {
    int recognised = 0;
    for (const RecognitionRow& row : RecognitionTable())
        recognised |= RecognizeCheckProgram(c, row);
    return recognised;
}

}  // namespace trainer
