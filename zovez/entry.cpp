// The program that the platform's entry point runs.
#include "zovez/zovez.h"
#include "runtime/entry.h"

extern const rt::Program* const rt_entry_program = &zovez::program;

// Where the program takes arguments (Linux): the text of --help, in code
// page 437 (the name for --version is the executable's). The DOS program
// takes none; its link leaves it out.
extern const char rt_entry_help[] =
    "Usage : zovez [--help | --version]\n"
    "Demande en quelle ann\x82"
    "e nous sommes jusqu'\x85 ce que la r\x82"
    "ponse commence par\n"
    "quatre chiffres, les \x82"
    "crit dans zovez.txt du dossier courant, puis fait\n"
    "ex\x82"
    "cuter quorvel par l'interpr\x82"
    "teur de commandes (celui que nomme COMSPEC,\n"
    "sinon l'interpr\x82"
    "teur int\x82"
    "gr\x82). Lancez-le dans le dossier C:\\QUORVEL pour\n"
    "que quorvel lise l'ann\x82"
    "e aussit\x93t.\n"
    "\n"
    "  --help     affiche cette aide et se termine\n"
    "  --version  affiche la version et se termine\n"
    "\n"
    "Code de sortie : 0 (celui de quorvel n'est pas regard\x82), 255 apr\x8A"
    "s une\n"
    "erreur d'ex\x82"
    "cution, 2 pour un argument refus\x82, 1 si l'aide ou la version\n"
    "n'a pu \x88tre \x82"
    "crite.\n"
    "Pour en savoir plus : man zovez\n";
