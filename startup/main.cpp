/*
 * Hands the command line to the Qt runner and starts Form3.
 */
#include "platform/qt/Program.h"
#include "startup/Form3.h"

int main(int argc, char** argv) {
    return platform::qt::runProgram(argc, argv, [](platform::Forms& forms) { forms.start<Form3>(); });
}
