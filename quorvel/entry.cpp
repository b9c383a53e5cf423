// The program that the platform's entry point runs.
#include "quorvel/quorvel.h"
#include "runtime/entry.h"

extern const rt::Program* const rt_entry_program = &quorvel::program;

// Where the program takes arguments (Linux): the text of --help, in code
// page 437 (the name for --version is the executable's). The DOS program
// takes none; its link leaves it out.
extern const char rt_entry_help[] =
    "Usage : quorvel [--help | --version]\n"
    "Corrige l'ann\x82"
    "e de l'horloge syst\x8A"
    "me : garde le mois et le jour de la date du\n"
    "syst\x8A"
    "me, prend l'ann\x82"
    "e dans les quatre premiers octets de C:\\QUORVEL\\ZOVEZ.TXT\n"
    "et r\x8A"
    "gle la date. Le lecteur C: est le dossier que nomme DOSDRIVE_C (/ quand\n"
    "la variable n'est pas d\x82"
    "finie ou vide). R\x82"
    "gler la date demande les droits\n"
    "de root ou la capacit\x82 CAP_SYS_TIME.\n"
    "\n"
    "  --help     affiche cette aide et se termine\n"
    "  --version  affiche la version et se termine\n"
    "\n"
    "Code de sortie : 0 si la date est r\x82"
    "gl\x82"
    "e, 255 apr\x8A"
    "s une erreur d'ex\x82"
    "cution,\n"
    "2 pour un argument refus\x82, 1 si l'aide ou la version n'a pu \x88tre \x82"
    "crite.\n"
    "Pour en savoir plus : man quorvel\n";
