// tarnogen: builds total bases from the command line.
#include "Tarno_argomenti.h"

int main(int argc, char** argv) {
  return argomenti_lavora(argc, argv);
}
