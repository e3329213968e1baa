// A stand-in for the game, run by a real JVM in the launch tests. It does what its arguments
// say, in order:
//   print:<text>      a line on standard output
//   err:<text>        a line on standard error
//   event:<level>:<text>  one XML log event over three lines, as the game's logger prints it
//   sleep:<ms>        waits
//   pid               prints "pid <own process id>"
//   env:<name>        prints "env <name>=<value>" ("env <name> unset" when it is not set)
//   proplen:<name>    prints "proplen <name>=<length of the system property>" (-1 when unset)
//   stdin             prints "stdin <first byte read, -1 at the end of input>"
//   child             starts `sleep 300`, prints "child <its process id>"
//   hang              waits for ever
//   oom               fills the heap until the JVM gives up
//   report            writes a crash report into crash-reports, says where as the game does, ends with -1
//   stamp:<file>      writes the wall-clock time in microseconds since the epoch to <file>
//   exit:<code>       ends with that code (what is left of the arguments is not done)
// A game option ("--accessToken <value>") is skipped with its value, as the game reads it.
import java.util.concurrent.TimeUnit;

public final class StandInGame {
    public static void main(String[] args) throws Exception {
        for (int i = 0; i < args.length; ++i) {
            String arg = args[i];
            if (arg.startsWith("--")) {
                ++i;
                continue;
            }
            int colon = arg.indexOf(':');
            String verb = colon < 0 ? arg : arg.substring(0, colon);
            String rest = colon < 0 ? "" : arg.substring(colon + 1);
            switch (verb) {
                case "print":
                    System.out.println(rest);
                    break;
                case "err":
                    System.err.println(rest);
                    break;
                case "event": {
                    int split = rest.indexOf(':');
                    System.out.println("<log4j:Event logger=\"stand.in\" timestamp=\"" + System.currentTimeMillis()
                            + "\" level=\"" + rest.substring(0, split) + "\" thread=\"Render thread\">");
                    System.out.println("  <log4j:Message><![CDATA[" + rest.substring(split + 1) + "]]></log4j:Message>");
                    System.out.println("</log4j:Event>");
                    break;
                }
                case "sleep":
                    Thread.sleep(Long.parseLong(rest));
                    break;
                case "pid":
                    System.out.println("pid " + ProcessHandle.current().pid());
                    break;
                case "env": {
                    String value = System.getenv(rest);
                    System.out.println(value == null ? "env " + rest + " unset" : "env " + rest + "=" + value);
                    break;
                }
                case "proplen": {
                    String value = System.getProperty(rest);
                    System.out.println("proplen " + rest + "=" + (value == null ? -1 : value.length()));
                    break;
                }
                case "stdin":
                    System.out.println("stdin " + System.in.read());
                    break;
                case "child": {
                    Process child = new ProcessBuilder("sleep", "300").start();
                    System.out.println("child " + child.pid());
                    break;
                }
                case "oom": {
                    java.util.List<long[]> hoard = new java.util.ArrayList<>();
                    while (true) hoard.add(new long[1 << 20]);
                }
                case "report": {
                    java.io.File folder = new java.io.File("crash-reports");
                    folder.mkdirs();
                    java.io.File report = new java.io.File(folder, "crash-2025-01-31_12.34.56-client.txt");
                    try (java.io.PrintWriter out = new java.io.PrintWriter(report, "UTF-8")) {
                        out.print("---- Minecraft Crash Report ----\n// Surprise! Haha. Well, this is awkward.\n\n"
                                + "Time: 2025-01-31 12:34:56\nDescription: Unexpected error\n\n"
                                + "java.lang.IllegalStateException: the stand-in game broke\n"
                                + "\tat StandInGame.main(StandInGame.java:1)\n");
                    }
                    System.out.println("#@!@# Game crashed! Crash report saved to: #@!@# " + report.getAbsolutePath());
                    System.out.flush();
                    System.exit(-1);
                }
                case "stamp": {
                    java.time.Instant now = java.time.Instant.now();
                    long micros = now.getEpochSecond() * 1_000_000L + now.getNano() / 1_000;
                    java.nio.file.Files.writeString(java.nio.file.Path.of(rest), Long.toString(micros));
                    break;
                }
                case "hang":
                    while (true) TimeUnit.HOURS.sleep(1);
                case "exit":
                    System.out.flush();
                    System.exit(Integer.parseInt(rest));
                    break;
                default:
                    System.err.println("unknown step " + arg);
                    System.exit(2);
            }
        }
        System.out.flush();
    }
}
