import { Fragment } from 'react';

// An advisor text as plain text: "**" pairs become bold and line breaks stay
// (the container keeps white space); nothing else is interpreted, so a text
// can never bring markup of its own. A "**" without its pair stays as typed.
export function AdvisorText({ text }: { text: string }) {
  const parts = text.split('**');
  if (parts.length % 2 === 0) {
    const last = parts.pop() ?? '';
    parts[parts.length - 1] += `**${last}`;
  }
  return (
    <>
      {parts.map((part, index) => (index % 2 === 1 ? <strong key={index}>{part}</strong> : <Fragment key={index}>{part}</Fragment>))}
    </>
  );
}
