// The saved accounts as the screens read them, and the changes that refresh them.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { backend } from "../backend";

export const ACCOUNTS_KEY = ["accounts"] as const;

export function useAccounts() {
  return useQuery({ queryKey: ACCOUNTS_KEY, queryFn: () => backend.accounts() });
}

/** Runs an account change, then reads the accounts again. */
export function useAccountChange() {
  const queryClient = useQueryClient();
  return async <T,>(change: () => Promise<T>): Promise<T> => {
    try {
      return await change();
    } finally {
      await queryClient.invalidateQueries({ queryKey: ACCOUNTS_KEY });
    }
  };
}

/** The first letter of a name, for a head that has no picture yet. */
export function initial(name: string): string {
  return name.trim().charAt(0).toLocaleUpperCase("tr-TR") || "?";
}
