// A stand-in for the game, run by a real JVM in the launch tests. It does what its arguments
// say, in order:
//   print:<text>      a line on standard output
//   err:<text>        a line on standard error
//   event:<level>:<text>  one XML log event over three lines, as the game's logger prints it
//   sleep:<ms>        waits
//   pid               prints "pid <own process id>"
//   env:<name>        prints "env <name>=<value>" ("env <name> unset" when it is not set)
//   stdin             prints "stdin <first byte read, -1 at the end of input>"
//   child             starts `sleep 300`, prints "child <its process id>"
//   hang              waits for ever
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
                case "stdin":
                    System.out.println("stdin " + System.in.read());
                    break;
                case "child": {
                    Process child = new ProcessBuilder("sleep", "300").start();
                    System.out.println("child " + child.pid());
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
