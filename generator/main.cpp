// tarnogen: builds total bases from the command line.
#include "Tarno_build.h"

int main(int argc, char** argv) {
  tarnogen_iniz();
  return argomenti_lavora(argc, argv);
}
