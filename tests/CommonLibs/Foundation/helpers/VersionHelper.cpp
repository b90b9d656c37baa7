// A program that does nothing: the version tests read the block built into its file.
int main() { return 0; }
